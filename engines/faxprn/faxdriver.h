// The fax printer's driver side: the pages of one print job, rendered by the printer's port
// at 204 x 196 dots per inch, become a fax document, and the job goes the way the fax
// library's transactions say.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace faxprn {

const int kFaxWidth = 1728;

// One rendered page: rows top-down, each kFaxWidth / 8 bytes, bit 7 of byte 0 the first pel,
// 1 = black.
struct PageImage
{
    int height = 0;
    std::vector<uint8_t> bits;
    const uint8_t* Row(int y) const { return bits.data() + size_t(y) * (kFaxWidth / 8); }
};

// Reads a raw PBM page (P4); a page narrower than a fax line is completed with white, a
// wider one cut to the line. False with a message when the file is no such page.
bool ReadPbmPage(const std::string& path, PageImage& page, std::string& error);

// What the job's PostScript says of it: the document's title and the number of pages.
struct JobInfo
{
    std::string title;
    // Per page (from the first): the device mode's paper length that the page noted, 0 when
    // none. A negative length makes the page as long as that many device rows (the picture
    // printed on it).
    std::vector<int> paperLengths;
};
JobInfo ReadJobInfo(const std::string& postScriptPath);

// Makes the page as long as the paper length asks: a negative length is that many rows at
// the device's vertical resolution (deviceDpi), rendered at renderedDpi; 0 or more leaves
// the page as rendered.
void FollowPaperLength(PageImage& page, int paperLength, int deviceDpi, int renderedDpi);

// Writes the pages as the fax document `path`: fine pages take every rendered row, standard
// pages (98 lines per inch) one row for every two, black where either of the two is black.
// False when the document could not be written (nothing is left of it then).
bool WriteFaxDocument(const std::string& path, const std::vector<PageImage>& pages, bool fine,
                      unsigned formats, std::string& error);

}  // namespace faxprn
