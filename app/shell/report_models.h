#pragma once

// The reports list, the report screen and its table, and the report's printed form.

#include "engine/app_controller.h"
#include "model/definitions.h"
#include "model/printable_document.h"
#include "screens/page_model.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <qqmlregistration.h>

#include <memory>

// The report's table as printed: cells formatted as on screen, headers as defined.
DocumentTable reportDocumentTable(const AppController &controller, const TableData &data);
// Title as defined, today's date, no number, the one table.
std::shared_ptr<PrintableDocument> reportDocument(const AppController &controller, const ReportDefinition &report,
                                                  const TableData &data);
// Hands the report's document to the print flow; completes when the flow does.
QCoro::Task<> printReport(AppController *controller, const ReportDefinition &report, const TableData &data);

// A report's rows under a TableView: each cell is formatted only when the view asks for
// it, so a table of many thousands of rows costs only the rows on screen. The totals row
// follows the data rows. Roles: display, numeric (a right-aligned column), total.
class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the report screen")
    Q_PROPERTY(bool empty READ isEmpty NOTIFY tableChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY tableChanged)

public:
    enum Role { NumericRole = Qt::UserRole + 1, TotalRole };
    Q_ENUM(Role)

    explicit ReportTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setTable(AppController *controller, TableData data);
    const TableData &table() const { return m_data; }
    bool isEmpty() const { return m_data.rows.isEmpty(); }
    QString emptyText() const;
    Q_INVOKABLE bool isNumericColumn(int column) const { return m_numeric.value(column); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void tableChanged();

private:
    QPointer<AppController> m_controller;
    TableData m_data;
    QStringList m_headers; // translated
    QList<bool> m_numeric;
};

// One report shown as a page over the home screen: computed once when opened; printing
// uses exactly the data shown.
class ReportScreenModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the reports screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(ReportTableModel *table READ table CONSTANT)

public:
    ReportScreenModel(AppController *controller, const ReportDefinition &report, PageHost *host,
                      QObject *parent = nullptr);

    QString pageType() const override;
    QString title() const;
    QString description() const;
    ReportTableModel *table() const { return m_table; }
    const ReportDefinition &report() const { return m_report; }

    // Starts printing; failures are reported, never thrown.
    Q_INVOKABLE void print();
    // Saves the report as a CSV file the user picks.
    Q_INVOKABLE void exportCsv();
    Q_INVOKABLE void back() { closeWith(false); }

private:
    const ReportDefinition &m_report;
    ReportTableModel *m_table;
};

// The reports destination: one entry per report of the definition.
class ReportsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppController *controller READ controller WRITE setController NOTIFY controllerChanged)
    // Each: titleKey, descriptionKey (translation keys: the view translates them, so they
    // follow a change of language).
    Q_PROPERTY(QVariantList reports READ reports NOTIFY reportsChanged)

public:
    explicit ReportsModel(QObject *parent = nullptr) : QObject(parent) {}

    AppController *controller() const { return m_controller; }
    void setController(AppController *controller);

    QVariantList reports() const;

    // Opens the report screen for the report at that index.
    Q_INVOKABLE void openReport(int index);

Q_SIGNALS:
    void controllerChanged();
    void reportsChanged();

private:
    QPointer<AppController> m_controller;
};

// Computes the report and pushes its screen on the page host.
void openReport(AppController *controller, const ReportDefinition &report);
