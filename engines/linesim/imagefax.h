// Turns a bilevel picture (PBM, or a BMP with two colours) into a fax document, so the line
// can deliver a fax that arrives as an image.
#pragma once
#include <string>

// Writes the picture at imagePath as a one-page fax document faxPath (1728 pels, 204 dpi
// across, 98 dpi or with fine 196 dpi down). 0 on success; otherwise a message in error.
int ImageToFax(const std::string& imagePath, const std::string& faxPath, bool fine, std::string& error);
