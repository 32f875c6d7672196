#pragma once
// Reads the content's symbol files (XML) and the viewBoxes of their drawings (SVG) into a Library.
// The format is described in docs/content-format.md.

#include <filesystem>
#include <string>
#include <vector>

#include "Library.h"

namespace plum {

struct LoadReport {
  std::vector<std::string> errors;  // one line each, "file: what is wrong"
  bool ok() const { return errors.empty(); }
};

/// A file of the art folder that lists drawings' viewBoxes, one line each: "x y width height
/// path" (the path as the symbol files name it). A drawing listed there is not opened, which
/// saves the page a read of several hundred files at start; one not listed is read as before.
/// The page's build writes it; the source tree has none.
inline constexpr const char* kViewBoxIndex = "viewboxes.txt";

/// Loads every `*.xml` in `libraryDir` (in name order); drawings are found below `artDir`.
/// Problems (unreadable files, unknown symbols, drawings without a viewBox) are reported, and
/// the placement concerned is left out; everything else loads. A symbol name defined a second
/// time (in another file or the same one) is reported with both files, and the first
/// definition, in file name order, is the one kept.
LoadReport loadLibrary(Library& library, const std::filesystem::path& libraryDir,
                       const std::filesystem::path& artDir);

/// Loads one symbol file's text; `fileName` names it in the report. A symbol the library already
/// holds is not replaced.
void loadSymbolsFromText(Library& library, const std::string& xml, const std::string& fileName,
                         const std::filesystem::path& artDir, LoadReport& report);

/// The viewBox of an SVG document as a rectangle, or an empty one when it has none.
Rect svgViewBox(const std::filesystem::path& svgFile);

}  // namespace plum
