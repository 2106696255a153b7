#pragma once

// The dealership's four reports, each a table computed afresh from the store.

#include "model/definitions.h"

#include <vector>

TableData stockAgingReport(const RecordStore &store);
TableData profitPerCarReport(const RecordStore &store);
TableData salesBySalesmanReport(const RecordStore &store);
TableData leadsBySourceReport(const RecordStore &store);

// Won ÷ leads × 100, rounded half away from zero, with "%".
QString winRateText(qint64 won, qint64 leads);

std::vector<ReportDefinition> dealershipReports();
