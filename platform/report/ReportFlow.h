#pragma once
// Inside the report layer: what the exporters that write the page-free flow
// (XLSX, ODT, HTML, RTF) share: the columns its cells stand in and the
// fonts of the protocols.

#include "platform/report/Report.h"

#include <utility>
#include <vector>

namespace report {

// The width between the margins (mm).
double ContentWidth(const TPreparedReport& r);

// The column edges (mm) of the lines [from, to): where their cells start and,
// in tables, where they end, with the given outer edges; edges closer than
// 2 mm are one.
std::vector<double> ColumnEdges(const TPreparedReport& r, size_t from, size_t to, const std::vector<double>& outer);
// The columns a cell of the line covers: [first, last] for each cell.
std::vector<std::pair<int, int>> CellColumns(const TFlowLine& l, const std::vector<double>& edges);

// The text of a cell with its label.
String CellText(const TFlowCell& c);

// The font of the flow's texts: the protocols' texts are in Times New Roman
// 11 pt, their tables in Arial 10 pt.
struct TFlowFont {
    String Name;
    double Size;
};
TFlowFont FlowFont(bool table);

}  // namespace report
