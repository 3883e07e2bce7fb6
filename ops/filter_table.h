// The 3 x 3 filters, one row each: the op code its result carries, the commands of its two menu
// items (Histogram, Display Picture), its kernel and whether it shows the wait cursor. The view
// takes both commands of every row (app/zandrel_view_commands.cpp): a new filter is its kernel,
// its op code, its menu items and one row here.
#pragma once
#include <cstdint>
#include <span>

#include "document/op_code.h"
#include "platform/cmd_target.h"

namespace zandrel {

class CWnd;
class CZandrelDoc;

// A filter over a whole plane: reads source, writes every sample of destination.
using PlaneFilter = void (*)(const std::uint8_t* source, std::uint8_t* destination);

// Whether the filter shows the wait cursor while it runs: the rank filters do, the mean does not.
enum class FilterCursor { Unchanged, Wait };

struct FilterRow {
  OpCode op;
  unsigned histogramCommand;  // chooses the band, filters it into the result, plots its histogram
  unsigned displayCommand;    // shows the result while it holds this filter's output
  PlaneFilter filter;
  FilterCursor cursor;
};

// The program's filters, in menu order.
std::span<const FilterRow> FilterRows();

// Chooses the band; unless that is cancelled or empty, sets m_selBand, sets m_lastOp to the row's
// op, filters the band into m_result and plots the result's histogram.
void RunFilterCommand(CWnd& view, CZandrelDoc& document, const FilterRow& row);

// Runs (or, for a query, only finds) the command `id` of a row of the table; false when no row has it.
bool DispatchFilterCommand(std::span<const FilterRow> rows, CWnd& view, CZandrelDoc& document, unsigned id,
                           CommandAction action);

}  // namespace zandrel
