// The "Histogram" command that the five 3 x 3 filters share.
#pragma once
#include <cstdint>

#include "document/op_code.h"

namespace zandrel {

class CWnd;
class CZandrelDoc;

// A filter over a whole plane: reads source, writes every sample of destination.
using PlaneFilter = void (*)(const std::uint8_t* source, std::uint8_t* destination);

// Whether the filter shows the wait cursor while it runs: the rank filters do, the mean does not.
enum class FilterCursor { Unchanged, Wait };

// Chooses the band; unless that is cancelled or empty, sets m_selBand, sets m_lastOp to op,
// filters the band into m_result and plots the result's histogram.
void RunFilterCommand(CWnd& view, CZandrelDoc& document, OpCode op, PlaneFilter filter, FilterCursor cursor);

}  // namespace zandrel
