// A printed page on which nothing is drawn, written as a one-page PDF, whole or not at all.
#pragma once
#include <string>

namespace zandrel {

bool WriteBlankPdfPage(const std::string& path, const std::string& title);

}  // namespace zandrel
