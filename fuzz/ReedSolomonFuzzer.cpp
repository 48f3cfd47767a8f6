// Hands the Reed-Solomon decoder arbitrary words (any length, any values, any data length) and,
// from the same bytes, genuine codewords with up to four symbol errors. Checks: nothing reads or
// writes outside the codec; the data read back has the data length and 5-bit symbols; a word within
// the correction radius comes back as the codeword it was made from; no decode changes more than
// four data symbols.
#include <cstdio>
#include <cstdlib>

#include "FuzzInput.h"
#include "coding/ReedSolomonCodec.h"

namespace {

using ZORAVEL::FuzzInput;
using ZORAVEL::ReedSolomonCodec;
using ZORAVEL::SymbolList;

[[noreturn]] void fail(const char *what, int value) {
  std::fprintf(stderr, "reed-solomon fuzz: %s (%d)\n", what, value);
  std::abort();
}

void checkData(const SymbolList &data, int32_t length) {
  if (static_cast<int32_t>(data.size()) != length)
    fail("data length", static_cast<int>(data.size()));
  for (int32_t s : data)
    if (s < 0 || s > 31) fail("symbol outside 0..31", s);
}

// An arbitrary word, out-of-contract calls included.
void arbitraryWord(FuzzInput &in, ReedSolomonCodec &codec) {
  const int32_t dataLength = (in.u8() & 1) ? static_cast<int32_t>(in.u8() % 30) - 3 : in.i32();
  codec.setDataLength(dataLength);
  SymbolList word(in.u8() % 40);
  for (int32_t &s : word) s = (in.u8() & 3) ? in.u8() % 32 : in.i32();
  SymbolList received = word;
  codec.loadReceived(std::move(word));
  codec.decode();
  const bool twice = in.u8() & 1;
  if (twice) codec.decode();  // again, on the word as it now stands
  SymbolList data;
  codec.readData(data);
  checkData(data, codec.dataLength());

  // Within the contract (words travel only while shorter than a full data word), one decode
  // changes at most four data symbols.
  const int32_t d = codec.dataLength();
  if (!twice && d >= 1 && d + 8 < 23 && static_cast<int32_t>(received.size()) == d + 8) {
    bool symbols = true;
    for (int32_t s : received) symbols = symbols && s >= 0 && s <= 31;
    if (symbols) {
      int changed = 0;
      for (int32_t i = 0; i < d; ++i) changed += data[i] != received[i];
      if (changed > 4) fail("decode changed more than four data symbols", changed);
    }
  }
}

// A codeword of a fuzzer-chosen data length with up to four errors: must come back exactly.
void correctableWord(FuzzInput &in, ReedSolomonCodec &codec) {
  const int32_t dataLength = 1 + in.u8() % 14;  // received words shorter than 23 symbols
  SymbolList message(dataLength);
  for (int32_t &s : message) s = in.u8() % 32;
  codec.loadData(message);
  codec.encode();
  SymbolList codeword;
  codec.readCodeword(codeword);
  if (static_cast<int32_t>(codeword.size()) != dataLength + 8) fail("codeword length", dataLength);
  const int errors = in.u8() % 5;
  for (int e = 0; e < errors; ++e) {
    const size_t position = in.u8() % codeword.size();
    codeword[position] ^= 1 + in.u8() % 31;  // may hit a position twice: still at most 4 errors
  }
  codec.setDataLength(dataLength);
  codec.loadReceived(codeword);
  codec.decode();
  SymbolList data;
  codec.readData(data);
  checkData(data, dataLength);
  for (int32_t i = 0; i < dataLength; ++i)
    if (data[i] != message[i])
      fail("word within four errors not corrected, data length", dataLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  ReedSolomonCodec codec;
  int steps = 0;
  while (!in.empty() && steps++ < 32) {
    if (in.u8() & 1)
      arbitraryWord(in, codec);
    else
      correctableWord(in, codec);
  }
  return 0;
}
