// Turns bilevel pictures (PBM, or a BMP with two colours) into a fax document, so the line
// can deliver a fax that arrives as images.
#pragma once
#include <string>
#include <vector>

// Writes the pictures as a fax document faxPath (1728 pels, 204 dpi across, 98 dpi or with
// fine 196 dpi down), one page per picture, in the order given. A PBM file may hold several
// pictures one after another, each a page. 0 on success; otherwise a message in error, and
// no document is left.
int ImageToFax(const std::vector<std::string>& imagePaths, const std::string& faxPath, bool fine, std::string& error);
