#pragma once
// The functions the page's scripts (page.js and one file per binding beside it: painter.js,
// text.js, audio.js, fetch.js, services.js, input.js, album.js) give the web bindings. Canvases,
// sounds and requests live on the page and are named here by integer handles.

#include <cstdint>

extern "C" {
// Drawing targets: the page's canvas for a frame, or an offscreen one read back into a picture.
void pw_frame_begin(int width, int height);
void pw_bitmap_begin(int width, int height, uint32_t argb);
void pw_bitmap_end(uint32_t* out);
void pw_release(int canvas);
int pw_art(const char* src, double w, double h, double sx, double sy);
// 1 when the drawing can be drawn, -1 when it cannot be read, 0 while it is on its way: its load
// is started then, unless `limit` (0: none) loads are in flight already.
int pw_art_state(const char* src, int limit);
// A blank canvas of w x h pixels for a drawing made a band at a time.
int pw_art_begin(int w, int h);
// Draws rows top..bottom of the drawing's raster (viewBox w x h at sx, sy) into `canvas`; false
// when the drawing cannot be drawn.
int pw_art_band(int canvas, const char* src, double w, double h, double sx, double sy, int top, int bottom);
void pw_art_prefetch(const char* src);
int pw_art_loading();
int pw_text(const char* text, double size, unsigned color, int align, int bold, double width, int shrink,
            double sx, double sy, double* info);
int pw_text_lines(const char* text, double size, int bold, double width, int shrink);
int pw_picture(const uint32_t* pixels, int w, int h);
// A filter is run in the program on the canvas's straight RGBA pixels, a band of rows at a time:
// pw_filter_copy makes the canvas that will hold the result (a copy of `canvas`, 0 when it is
// gone), pw_filter_read writes `rows` rows of `width` pixels of it from row `top` into `out`
// (width x rows x 4 bytes), pw_filter_write puts as many back from `from`.
int pw_filter_copy(int canvas);
void pw_filter_read(int canvas, int top, int width, int rows, uint8_t* out);
void pw_filter_write(int canvas, int top, int width, int rows, const uint8_t* from);
void pw_composite(int canvas, double ox, double oy, double rx, double ry, double alpha, int unit);
void pw_group_begin(double left, double top, int w, int h);
void pw_group_brighten(double amount);
void pw_mask_begin();
void pw_mask_end();
void pw_group_end();
// Until pw_clip_end, the page's canvas is drawn on only inside the rectangle (x, y, w, h) of its
// pixels.
void pw_clip_begin(double x, double y, double w, double h);
void pw_clip_end();
// Sound.
void pw_audio_load(const char* name, int rate, int channels, const int16_t* samples, int count);
void pw_audio_unload(const char* name);
int pw_audio_play(int id, const char* name, int loops, double volume);
void pw_audio_stop(int id);
void pw_audio_volume(int id, double volume);
void pw_audio_master(double volume);
int pw_audio_playing(int id);
// The page's sound maker, a worker: whether there is one (that has not failed), a sound asked
// of it (loaded as by pw_audio_load when it comes), and whether it has sent the sound.
int pw_audio_worker();
void pw_audio_make_later(const char* name);
int pw_audio_made(const char* name);
// True once the audio context is made (the player's first tap): sounds can start from then on.
int pw_audio_ready();
// Fetch.
void pw_http_get(unsigned id, const char* url, double timeoutMs, double maxBytes);
void pw_http_cancel(unsigned id);
void pw_http_drain();
// Pictures, decoded by the page off its thread (WebPictures.h): fit mode 0 whole, 1 scaled
// into fitW x fitH, 2 cropped to it.
void pw_picture_decode(unsigned ticket, const uint8_t* bytes, int count, int fitMode, int fitW, int fitH, int maxSide,
                       int maxScans, double maxMs);
void pw_picture_forget(unsigned ticket);
void pw_picture_collect();
// The page.
void pw_download(const uint8_t* bytes, int count, const char* name);
void pw_open_link(const char* url);
void pw_input_start();
int pw_input_take(double* out, int max);
void pw_screen_size(int* out);
void pw_mark(const char* name);
// Her album: the page's copy of the looks in its database, by id (a whole number from 1).
void pw_album_open();
int pw_album_count();
double pw_album_id(int index);
// The size of a look's bytes, -1 when there is no such look.
int pw_album_size(double id);
void pw_album_read(double id, uint8_t* out, int count);
// Keeps a copy of the bytes as the newest look; its id, or 0 when it cannot be kept.
double pw_album_add(const uint8_t* bytes, int count);
void pw_album_remove(double id);
// The page's own setting NAME (a meta element of index.html) into `out`; its length, 0 for none.
int pw_page_setting(const char* name, char* out, int max);
// The first frame drawn whole: the page's loading picture goes.
void pw_page_shown();
}
