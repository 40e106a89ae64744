#pragma once

#include <string>
#include <string_view>

namespace standin {

std::string Gzip(std::string_view bytes);

}  // namespace standin
