// A growable list of symbols (0 to 31, -1 for none): the form in which frames pass between the
// encoders, the decoders and the Reed-Solomon codec.
#pragma once

#include <cstdint>
#include <vector>

namespace ZORAVEL {

using SymbolList = std::vector<int32_t>;

}  // namespace ZORAVEL
