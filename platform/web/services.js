// The page's services (WebServices.cpp): the saved picture as a download, and a link opened in a
// page of its own.

mergeInto(LibraryManager.library, {
  // --- The page -------------------------------------------------------------------------------
  // The saved picture as a download.
  pw_download__deps: ['$PW'],
  pw_download: function(bytes, count, namePtr) {
    var blob = new Blob([HEAPU8.slice(bytes, bytes + count)], {type: 'image/jpeg'});
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = UTF8ToString(namePtr);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
  },
  pw_open_link: function(urlPtr) {
    window.open(UTF8ToString(urlPtr), '_blank', 'noopener');
  },
});
