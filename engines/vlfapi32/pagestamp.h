// The header line on the pages a call sends: the fax utility library renders a document's
// header lines as a fax document of their own, one page for each page of the document, and
// names it beside the document in the task's file entry; the engine lays each of its pages
// over the document's page of the same number as the page goes out.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace fapi {

// The image width in pels of a fax document (its format block); 1728 when it has none.
int DocumentWidth(const std::string& document);

// The page file `page` with the page file `header` laid over it (black where either is
// black), lines of `width` pels, as the bytes of a page file: the page's own fields are kept,
// its coded data is the stamped page coded one-dimensionally. False, with nothing made, when
// either file is no readable page file.
bool StampPage(const std::string& page, const std::string& header, int width, std::vector<uint8_t>& out);

}  // namespace fapi
