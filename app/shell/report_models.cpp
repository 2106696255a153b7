/*
 * Turns a report's computed TableData into a table model for the report screen, a printable
 * document and a CSV export. ReportScreenModel computes the report once, from the store, when it
 * is built, and keeps the result in its ReportTableModel; printing and exporting reuse that stored
 * table rather than computing again. ReportsModel lists the definition's reports for QML, and
 * openReport pushes a new report screen on the installed page host. The print flow and file
 * dialogs come from the installed screen services; when one is missing the action only logs or
 * does nothing.
 */
#include "shell/report_models.h"

#include "engine/app_controller.h"
#include "exchange/csv_export.h"
#include "exchange/file_dialogs.h"
#include "model/accessors.h"
#include "model/async.h"
#include "model/logging.h"
#include "screens/page_host.h"
#include "screens/screen_services.h"
#include "screens/table_card_model.h"
#include "text/translate.h"
#include "text/value_formatter.h"

using namespace Qt::StringLiterals;

namespace {
QList<bool> numericColumnsOf(const TableData &data)
{
    // A column counts as numeric as soon as one row makes isNumericColumn true for it; with no
    // rows every column stays false.
    QList<bool> numeric(data.headers.size(), false);
    for (int k = 0; k < data.headers.size(); ++k)
        for (const QList<Value> &row : data.rows)
            if (isNumericColumn(k, row)) {
                numeric[k] = true;
                break;
            }
    return numeric;
}

QList<QString> cellTexts(const AppController &controller, const TableData &data, const QList<Value> &row)
{
    QList<QString> out;
    out.reserve(data.headers.size());
    // Rows shorter than the headers are padded with empty strings, so each output row has exactly
    // one text per header; money columns are picked by index.
    for (int k = 0; k < data.headers.size(); ++k)
        out.append(k < row.size() ? formatComputedValue(controller, row.at(k), data.moneyColumns.contains(k))
                                  : QString());
    return out;
}

QCoro::Task<> printThrough(PrintDocumentFunction print, AppController *controller,
                           std::shared_ptr<PrintableDocument> document)
{
    // Without an installed print flow the request is only logged and nothing is printed.
    if (!print) {
        qCWarning(lcShell) << "No print flow installed";
        co_return;
    }
    co_await print(controller, std::move(document));
}
} // namespace

DocumentTable reportDocumentTable(const AppController &controller, const TableData &data)
{
    DocumentTable table;
    // The document keeps the headers as stored in the data, without translation.
    table.headers = data.headers;
    table.rows.reserve(data.rows.size());
    for (const QList<Value> &row : data.rows)
        table.rows.append(cellTexts(controller, data, row));
    if (data.totalsRow)
        table.totalsRow = cellTexts(controller, data, *data.totalsRow);
    // Numeric columns are judged on the body rows only; the totals row is not consulted.
    const QList<bool> numeric = numericColumnsOf(data);
    for (int k = 0; k < numeric.size(); ++k)
        if (numeric[k])
            table.numericColumns.insert(k);
    return table;
}

std::shared_ptr<PrintableDocument> reportDocument(const AppController &controller, const ReportDefinition &report,
                                                  const TableData &data)
{
    auto document = std::make_shared<PrintableDocument>();
    document->title = report.title;
    // The date is today's, formatted with the controller's formatter at the moment the document is
    // built.
    document->date = formatDate(formatterOf(controller), todayDate());
    document->tables.append(reportDocumentTable(controller, data));
    return document;
}

QCoro::Task<> printReport(AppController *controller, const ReportDefinition &report, const TableData &data)
{
    std::shared_ptr<PrintableDocument> document = reportDocument(*controller, report, data);
    co_await printThrough(screenServices().printDocument, controller, std::move(document));
}

void ReportTableModel::setTable(AppController *controller, TableData data)
{
    // The reset brackets the swap of controller and data so attached views drop their cached rows
    // and columns.
    beginResetModel();
    m_controller = controller;
    m_data = std::move(data);
    m_headers.clear();
    for (const QString &h : std::as_const(m_data.headers))
        m_headers.append(translate(h));
    // Header translation and numeric flags are computed once per table here, not on each read.
    m_numeric = numericColumnsOf(m_data);
    endResetModel();
    Q_EMIT tableChanged();
}

QString ReportTableModel::emptyText() const
{
    return translate(u"Nothing to show yet."_s);
}

int ReportTableModel::rowCount(const QModelIndex &parent) const
{
    // A totals row alone is not shown.
    if (parent.isValid() || m_data.rows.isEmpty())
        return 0;
    return int(m_data.rows.size()) + (m_data.totalsRow ? 1 : 0);
}

int ReportTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_data.headers.size());
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_controller)
        return {};
    // The row just past the body rows is the totals row, which rowCount only offers when totalsRow
    // is set.
    const bool total = index.row() == m_data.rows.size();
    switch (role) {
    case Qt::DisplayRole: {
        const QList<Value> &row = total ? *m_data.totalsRow : m_data.rows.at(index.row());
        const int k = index.column();
        return k < row.size() ? formatComputedValue(*m_controller, row.at(k), m_data.moneyColumns.contains(k))
                              : QString();
    }
    case NumericRole:
        // An out-of-range column yields false through QList::value.
        return m_numeric.value(index.column());
    case TotalRole:
        return total;
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_headers.at(section);
    case NumericRole:
        return m_numeric.value(section);
    default:
        return {};
    }
}

QHash<int, QByteArray> ReportTableModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {NumericRole, "numeric"}, {TotalRole, "total"}};
}

ReportScreenModel::ReportScreenModel(AppController *controller, const ReportDefinition &report, PageHost *host,
                                     QObject *parent)
    : PageModel(controller, host, parent), m_report(report), m_table(new ReportTableModel(this))
{
    // The report is computed here; a throw from compute leaves the constructor and is caught in
    // openReport.
    m_table->setTable(controller, report.compute(controller->store()));
}

QString ReportScreenModel::pageType() const
{
    return u"ReportScreen"_s;
}

QString ReportScreenModel::title() const
{
    return translate(m_report.title);
}

QString ReportScreenModel::description() const
{
    return translate(m_report.description);
}

void ReportScreenModel::print()
{
    // Prints the table as computed when the screen opened; detach runs the task without waiting,
    // labelled for its failure report.
    detach(printReport(controller(), m_report, m_table->table()), u"Printing a report"_s);
}

namespace {
QCoro::Task<> exportReport(FileDialogs *dialogs, const ReportDefinition &report, TableData table)
{
    co_await exportReportCsv(*dialogs, report, std::move(table));
}
} // namespace

void ReportScreenModel::exportCsv()
{
    FileDialogs *dialogs = screenServices().fileDialogs;
    // With no file dialogs installed the export does nothing.
    if (!dialogs)
        return;
    detach(exportReport(dialogs, m_report, m_table->table()), u"Exporting a report"_s);
}

void ReportsModel::setController(AppController *controller)
{
    if (m_controller == controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    Q_EMIT controllerChanged();
    Q_EMIT reportsChanged();
}

QVariantList ReportsModel::reports() const
{
    QVariantList out;
    if (!m_controller)
        return out;
    for (const ReportDefinition &r : m_controller->definition().reports)
        out.append(QVariantMap{{u"titleKey"_s, r.title}, {u"descriptionKey"_s, r.description}});
    return out;
}

void ReportsModel::openReport(int index)
{
    // An index outside the definition's reports is ignored.
    if (!m_controller || index < 0 || index >= int(m_controller->definition().reports.size()))
        return;
    ::openReport(m_controller, m_controller->definition().reports[size_t(index)]);
}

void openReport(AppController *controller, const ReportDefinition &report)
{
    PageHost *host = pageHost();
    if (!host) {
        qCWarning(lcShell) << "No page host to open the report on";
        return;
    }
    // A failure while building the screen, computing the report included, becomes a user-facing
    // message with its reason filled in, and no page is pushed.
    ReportScreenModel *page = nullptr;
    try {
        page = new ReportScreenModel(controller, report, host);
    } catch (...) {
        reportFailure(userFacingMessage(std::current_exception(), u"Could not open the report: {reason}"_s));
        return;
    }
    host->pushPage(page);
}
