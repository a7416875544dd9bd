// Entry points that open documents and images from bytes in memory, for fuzzing and for
// tests: each parses what it is given as the filters do and reads every line, and never
// crashes or leaks on any input. Each returns the number of lines it read, or -1 when the
// input was refused.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A fax document file: header, fields, formats.
int ViewerOpenFaxDocument(const uint8_t* data, size_t size);
// A fax page file, decoded in the given coding (1 one-dimensional, 2 two-dimensional), with
// the document's width and resolutions.
int ViewerOpenFaxPage(const uint8_t* data, size_t size, int coding, int width, int xres, int yres);
// Raw T.4 coded data of one page.
int ViewerDecodeT4(const uint8_t* data, size_t size, int coding, int width, int xres, int yres);
// A .bmp or .pcx file.
int ViewerOpenBmp(const uint8_t* data, size_t size);
int ViewerOpenPcx(const uint8_t* data, size_t size);
// A .bmp file as CDib loads it, rotated a quarter turn when it loads; and a stored CDib.
int ViewerOpenDib(const uint8_t* data, size_t size);
int ViewerLoadStoredDib(const uint8_t* data, size_t size);
// A page's markup field: the number of markup objects read.
int ViewerLoadMarkup(const uint8_t* data, size_t size);
// The first byte chooses one of the above for the rest (for a single fuzz target).
int ViewerFuzzOneInput(const uint8_t* data, size_t size);
