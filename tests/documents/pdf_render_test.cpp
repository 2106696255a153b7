/*
 * Renders printable documents to PDF and checks the files with the pdfinfo, pdffonts and pdftotext
 * command-line tools, each run as a child process whose output is parsed. A static object points
 * fontconfig at an empty configuration before anything loads fonts, so the embedded fonts can only
 * be the document fonts; a child test process skips this to see the machine's fonts. The tests
 * cover page count, page size and fonts of a long invoice, and the same pages painted onto other
 * paper. They also cover font loading that fails and retries, a block too tall to lay out, the
 * dealership's documents, line breaks kept from user text, and the choice of bundled font for
 * Arabic.
 */
#include "dealership/dealership_documents.h"
#include "documents/document_pdf.h"
#include "model/accessors.h"
#include "qstring_print.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QPageSize>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// Only the fonts the program brings: fontconfig sees no font of the machine, so every
// glyph in the PDF comes from the document fonts. Set before the font database starts.
// A child run with TARNWELL_MACHINE_FONTS set sees the machine's fonts.
struct IsolatedFonts {
    // Holds fonts.conf and the cache directory named in it. It lives as long as the static object,
    // so the file stays while fontconfig may read it.
    QTemporaryDir dir;
    IsolatedFonts()
    {
        if (qEnvironmentVariableIsSet("TARNWELL_MACHINE_FONTS"))
            return;
        // The configuration names only a cache directory and no font directory, so fontconfig
        // finds no fonts. The variable is set even if the file could not be opened.
        QFile conf(dir.filePath(u"fonts.conf"_s));
        if (conf.open(QIODevice::WriteOnly))
            conf.write("<?xml version=\"1.0\"?><fontconfig><cachedir>" + QFile::encodeName(dir.path()) +
                       "/cache</cachedir></fontconfig>\n");
        qputenv("FONTCONFIG_FILE", QFile::encodeName(conf.fileName()));
    }
};
// A namespace-scope object is constructed during static initialization, before the tests' main
// runs.
const IsolatedFonts isolatedFonts;

// Waits up to 30 s and returns only standard output decoded as UTF-8. The exit code and standard
// error are not checked, so a failed run shows up as empty or wrong text in the caller's checks.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PdfRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test of this fixture needs all three tools; without any one of them it is skipped.
        for (const char *tool : {"pdfinfo", "pdffonts", "pdftotext"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " missing (poppler-utils)";
    }
    // Always the same path in the fixture's directory, so each call overwrites the previous file.
    QString write(const QByteArray &pdf)
    {
        const QString path = dir.filePath(u"doc.pdf"_s);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        f.close();
        return path;
    }
    QTemporaryDir dir;
};

// 120 payment rows, numbered RV-0001 to RV-0120 by zero-padding to four digits, give a table that
// needs at least three pages. The amount column is numeric.
PrintableDocument longInvoice()
{
    DocumentTable t;
    t.title = u"Payments received"_s;
    t.headers = {u"Receipt"_s, u"Date"_s, u"Method"_s, u"Amount"_s};
    for (int i = 1; i <= 120; ++i)
        t.rows.append({u"RV-%1"_s.arg(i, 4, 10, QChar(u'0')), u"11 Feb 2025"_s, u"Cash"_s, u"10,000"_s});
    t.numericColumns = {3};
    return {.title = u"Sale invoice"_s,
            .number = u"DL-0001"_s,
            .date = u"10 Feb 2025"_s,
            .rows = {{u"Customer"_s, u"Ayesha Khan"_s}},
            .tables = {t},
            .totals = {{u"Balance"_s, u"Rs 0"_s}},
            .signatureLabels = {u"Buyer"_s, u"Authorised signatory"_s}};
}
} // namespace

TEST_F(PdfRender, PagesFontsAndTexts)
{
    // An Arabic business name, so the Arabic font must be used, in bold in the header.
    const BusinessDetails business{u"معرض السيارات"_s, u"12 Mall Road"_s, u"0300 1234567"_s, u"Thank you"_s};
    const RenderedPdf pdf = runTask(renderDocumentPdf(longInvoice(), business));
    ASSERT_TRUE(pdf.documentFonts);
    const QString path = write(pdf.bytes);

    const QString info = run(u"pdfinfo"_s, {path});
    const int pages = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info).captured(1).toInt();
    ASSERT_GE(pages, 3) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(u"Title:\\s+Sale invoice\\n"_s))) << info.toStdString();
    const QRegularExpressionMatch size = QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s).match(info);
    // A4 in points, with a 0.5 tolerance for rounding in the tool's output.
    EXPECT_NEAR(size.captured(1).toDouble(), 595.28, 0.5);
    EXPECT_NEAR(size.captured(2).toDouble(), 841.89, 0.5);

    // Exactly the document fonts, all embedded; the bold Arabic of the business name is the
    // bundled bold.
    const QStringList fontLines = run(u"pdffonts"_s, {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QStringList names;
    for (const QString &line : fontLines) {
        names.append(line.section(u' ', 0, 0).section(u'+', -1));
        EXPECT_TRUE(line.contains(u" yes "_s)) << line.toStdString();
    }
    names.sort();
    EXPECT_EQ(names, QStringList({u"NotoNaskhArabic-Bold"_s, u"PublicSans-Bold"_s, u"PublicSans-Regular"_s}))
        << names.join(u", "_s).toStdString();

    for (int i = 1; i <= pages; ++i) {
        // One page at a time (-f and -l set to the same page), normalised so that
        // presentation-form Arabic compares with the plain text.
        const QString text = run(u"pdftotext"_s, {u"-f"_s, QString::number(i), u"-l"_s, QString::number(i), path, u"-"_s})
                                 .normalized(QString::NormalizationForm_KC);
        EXPECT_TRUE(text.contains(u"Page %1 of %2"_s.arg(i).arg(pages))) << i;
        EXPECT_TRUE(text.contains(u"Receipt"_s)) << "header row on page " << i;
        EXPECT_TRUE(text.contains(u"SALE INVOICE"_s)) << i;
        EXPECT_TRUE(text.contains(u"Thank you"_s)) << i;
        // Arabic comes out in presentation forms, which NFKC folds back; bidi may reverse the words.
        EXPECT_TRUE(text.contains(u"معرض"_s) || text.contains(u"ضرعم"_s)) << text.toStdString();
    }
    // -f alone reads from the last page to the end, which here is the last page only.
    const QString last = run(u"pdftotext"_s, {u"-f"_s, QString::number(pages), path, u"-"_s});
    EXPECT_TRUE(last.contains(u"RV-0120"_s));
    EXPECT_TRUE(last.contains(u"Authorised signatory"_s));
    if (const QString keep = qEnvironmentVariable("TARNWELL_DOCUMENT_DIR"); !keep.isEmpty())
        QFile::copy(path, QDir(keep).filePath(u"long-arabic.pdf"_s));
}

// What a printer without CUPS (Windows) is given: the same pages painted on its device,
// scaled to its paper, here a US Letter device at 600 dpi.
TEST_F(PdfRender, PaintedPagesAreThePdfsOnOtherPaper)
{
    const BusinessDetails business{u"Lahore Motors"_s, u"12 Mall Road"_s, u"0300 1234567"_s, u"Thank you"_s};
    const RenderedPdf pdf = runTask(renderDocumentPdf(longInvoice(), business));
    // The theme from the render is passed to the painter so that the painted pages use the same
    // fonts as the PDF.
    ASSERT_TRUE(pdf.theme.has_value());
    const QString pdfPath = write(pdf.bytes);
    const int pages = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(run(u"pdfinfo"_s, {pdfPath})).captured(1).toInt();
    ASSERT_GE(pages, 3);

    const QString printedPath = dir.filePath(u"printed.pdf"_s);
    {
        QPdfWriter printer(printedPath);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        paintDocumentPages(printer, longInvoice(), business, pdf.theme);
    }
    const QString info = run(u"pdfinfo"_s, {printedPath});
    EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+%1\\n"_s.arg(pages)))) << info.toStdString();
    // US Letter, 612 × 792 points, rather than the A4 of the rendered PDF.
    EXPECT_TRUE(info.contains(QRegularExpression(u"Page size:\\s+612 x 792 pts"_s))) << info.toStdString();
    for (int i = 1; i <= pages; ++i) {
        const QString text =
            run(u"pdftotext"_s, {u"-f"_s, QString::number(i), u"-l"_s, QString::number(i), printedPath, u"-"_s});
        EXPECT_TRUE(text.contains(u"Page %1 of %2"_s.arg(i).arg(pages))) << i;
        EXPECT_TRUE(text.contains(u"Lahore Motors"_s)) << i;
    }
    EXPECT_TRUE(run(u"pdftotext"_s, {u"-f"_s, QString::number(pages), printedPath, u"-"_s}).contains(u"RV-0120"_s));
}

TEST_F(PdfRender, MissingFontsFallBackAndAreTriedAgain)
{
    // The cache uses a fallback font path that does not exist. Both loads fail and both count as
    // attempts, so a failure is not remembered and the next load tries again.
    DocumentFontCache cache(DocumentFontAssets{.fallback = u"packages/none/fonts/Missing.ttf"_s});
    EXPECT_FALSE(cache.load());
    EXPECT_FALSE(cache.load());
    EXPECT_EQ(cache.loadAttempts(), 2);
    // Rendering goes on with the standard fonts.
    const QByteArray pdf = renderPdfBytes({.title = u"Receipt"_s}, {}, std::nullopt);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));

    // A successful load is kept: the second load makes no further attempt.
    DocumentFontCache good;
    ASSERT_TRUE(good.load());
    ASSERT_TRUE(good.load());
    EXPECT_EQ(good.loadAttempts(), 1);
}

TEST_F(PdfRender, TooTallBlockFails)
{
    // A 40000-character value in one row cannot fit on any page.
    const PrintableDocument d{.title = u"T"_s, .rows = {{u"Label"_s, QString(40000, u'x')}}};
    EXPECT_THROW(runTask(renderDocumentPdf(d, {})), std::runtime_error);
}

// The dealership's four documents, each on one page. With TARNWELL_DOCUMENT_DIR set they
// are kept there to be looked at.
TEST_F(PdfRender, DealershipDocuments)
{
    RecordStore store;
    store.setSettings({{u"business"_s, u"Crescent Motors"_s}, {u"address"_s, u"14 Mall Road, Lahore"_s},
                       {u"phone"_s, u"0300 1234567"_s}, {u"footer"_s, u"Thank you for your business"_s}});
    store.putRecord(Record(u"cars"_s, u"car"_s,
                           {{u"title"_s, u"Honda Civic Oriel 1.8 2021"_s}, {u"make"_s, u"Honda"_s},
                            {u"model"_s, u"Civic Oriel"_s}, {u"year"_s, 2021.0}, {u"reg"_s, u"LEA-21-1234"_s},
                            {u"chassis"_s, u"FC1-5001234"_s}, {u"engine"_s, u"R18Z1-7654321"_s},
                            {u"color"_s, u"Taffeta White"_s}, {u"mileage"_s, 45210.0}, {u"fuel"_s, u"Petrol"_s},
                            {u"transmission"_s, u"Automatic"_s}, {u"asking"_s, 5450000.0},
                            {u"notes"_s, u"One owner, full service history, new tyres."_s}}));
    store.putRecord(Record(u"customers"_s, u"cus"_s,
                           {{u"name"_s, u"Ayesha Khan"_s}, {u"idno"_s, u"35202-1234567-8"_s},
                            {u"phone"_s, u"0321 7654321"_s}}));
    // Price 5,300,000. The two payments of 500,000 and 4,800,000 cover it exactly.
    store.putRecord(Record(u"deals"_s, u"deal"_s,
                           {{u"number"_s, u"DL-0001"_s}, {u"car"_s, u"car"_s}, {u"customer"_s, u"cus"_s},
                            {u"date"_s, u"2025-02-10"_s}, {u"price"_s, 5300000.0}, {u"payment"_s, u"Bank lease"_s},
                            {u"bank"_s, u"Meezan Bank"_s}, {u"delivered"_s, u"2025-02-28"_s}}));
    store.putRecord(Record(u"payments"_s, u"p1"_s,
                           {{u"number"_s, u"RV-0001"_s}, {u"deal"_s, u"deal"_s}, {u"date"_s, u"2025-02-10"_s},
                            {u"amount"_s, 500000.0}, {u"method"_s, u"Cash"_s}, {u"note"_s, u"Token"_s}}));
    store.putRecord(Record(u"payments"_s, u"p2"_s,
                           {{u"number"_s, u"RV-0002"_s}, {u"deal"_s, u"deal"_s}, {u"date"_s, u"2025-02-27"_s},
                            {u"amount"_s, 4800000.0}, {u"method"_s, u"Bank lease release"_s}}));
    const Record &deal = *store.findTable(u"deals"_s)->find(u"deal"_s);
    const struct {
        const char *file;
        PrintableDocument document;
    } documents[] = {
        {"invoice.pdf", buildSaleInvoice(deal, store)},
        {"delivery.pdf", buildDeliveryLetter(deal, store)},
        {"receipt.pdf", buildPaymentReceipt(*store.findTable(u"payments"_s)->find(u"p1"_s), store)},
        {"specsheet.pdf", buildCarSpecSheet(*store.findTable(u"cars"_s)->find(u"car"_s), store)},
    };
    const QString keep = qEnvironmentVariable("TARNWELL_DOCUMENT_DIR");
    // Each document must fit on one page and show its title upper-cased and the business name
    // taken from the store's settings.
    for (const auto &d : documents) {
        const RenderedPdf pdf = runTask(renderDocumentPdf(d.document, businessDetailsOf(store)));
        const QString path = write(pdf.bytes);
        const QString info = run(u"pdfinfo"_s, {path});
        EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+1\\n"_s))) << d.file;
        const QString text = run(u"pdftotext"_s, {path, u"-"_s});
        EXPECT_TRUE(text.contains(d.document.title.toUpper())) << d.file;
        EXPECT_TRUE(text.contains(u"Crescent Motors"_s)) << d.file;
        if (!keep.isEmpty())
            QFile::copy(path, QDir(keep).filePath(QString::fromLatin1(d.file)));
        QFile::remove(path);
    }
}

// Line breaks the user typed are kept: every line of a note and an address prints on its own,
// whichever of "\n", "\r\n" and "\r" ends it. With TARNWELL_DOCUMENT_DIR set the page is kept.
TEST_F(PdfRender, LineBreaksArePrinted)
{
    RecordStore store;
    // The address mixes "\n" and "\r\n". The car's notes mix all three line endings, and a blank
    // line comes before an Urdu line.
    store.setSettings({{u"business"_s, u"Crescent Motors"_s}, {u"address"_s, u"14 Mall Road\nGulberg III\r\nLahore"_s},
                       {u"phone"_s, u"0300 1234567"_s}});
    store.putRecord(Record(u"cars"_s, u"car"_s,
                           {{u"title"_s, u"Honda Civic Oriel 1.8 2021"_s}, {u"make"_s, u"Honda"_s},
                            {u"asking"_s, 5450000.0},
                            {u"notes"_s, u"Condition:\n- Engine: excellent\n- Paint: one panel repainted\r\n"
                                         u"Features:\r- Sunroof\n\n- حالت: بہترین"_s}}));
    const PrintableDocument sheet = buildCarSpecSheet(*store.findTable(u"cars"_s)->find(u"car"_s), store);
    const RenderedPdf pdf = runTask(renderDocumentPdf(sheet, businessDetailsOf(store)));
    const QString path = write(pdf.bytes);
    // Arabic comes out in presentation forms, which NFKC folds back.
    const QStringList lines =
        run(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).normalized(QString::NormalizationForm_KC).split(u'\n');
    // Index of the first line containing `text`, or -1.
    const auto lineWith = [&](const QString &text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return -1;
    };
    const QStringList noteLines = {u"Condition:"_s, u"- Engine: excellent"_s, u"- Paint: one panel repainted"_s,
                                   u"Features:"_s, u"- Sunroof"_s};
    for (int i = 0; i < noteLines.size(); ++i) {
        const int at = lineWith(noteLines[i]);
        ASSERT_GE(at, 0) << noteLines[i].toStdString() << "\n" << lines.join(u'\n').toStdString();
        if (i > 0) {
            EXPECT_GT(at, lineWith(noteLines[i - 1])) << noteLines[i].toStdString();
        }
        // The trimmed line must be exactly the note line, so nothing from the line after it has
        // been joined on.
        EXPECT_EQ(lines[at].trimmed(), noteLines[i]) << "glued to the next line";
    }
    // The empty line stays: the Arabic line is two lines below the last Latin one.
    const int arabic = std::max(lineWith(u"حالت"_s), lineWith(u"تلاح"_s));
    EXPECT_GE(arabic, lineWith(u"- Sunroof"_s) + 2);
    const int street = lineWith(u"14 Mall Road"_s);
    ASSERT_GE(street, 0);
    EXPECT_GT(lineWith(u"Gulberg III"_s), street);
    EXPECT_GT(lineWith(u"Lahore"_s), lineWith(u"Gulberg III"_s));
    // Joining the two address lines without a break would print "RoadGulberg".
    EXPECT_FALSE(lines.join(u'\n').contains(u"RoadGulberg"_s));
    if (const QString keep = qEnvironmentVariable("TARNWELL_DOCUMENT_DIR"); !keep.isEmpty())
        QFile::copy(path, QDir(keep).filePath(u"line-breaks.pdf"_s));
}

// Where the machine has a Noto Naskh Arabic of its own (Bold included), Arabic is still
// printed with the bundled one, regular and bold. Run in a child that sees the machine's fonts.
TEST(PdfFonts, ArabicComesFromTheBundledFontBesideTheMachines)
{
    // The parent re-runs this test binary with the machine-fonts variable set and a filter that
    // selects only this test. The child's static object then skips the empty configuration. The
    // parent passes when the child exits with 0, and shows the child's output otherwise.
    if (!qEnvironmentVariableIsSet("TARNWELL_MACHINE_FONTS")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TARNWELL_MACHINE_FONTS"_s, u"1"_s);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_filter=PdfFonts.ArabicComesFromTheBundledFontBesideTheMachines"_s});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return;
    }
    // In the child: load the bundled theme and measure with it, then lay out mixed Arabic and
    // Latin text on one line, regular and bold.
    const std::optional<DocumentFontTheme> theme = documentFontCache().load();
    ASSERT_TRUE(theme);
    QtTextMeasurer measurer(theme);
    for (const bool bold : {false, true}) {
        TextStyle style;
        style.size = 12;
        style.bold = bold;
        QTextLayout layout(u"معرض السيارات Motors"_s, measurer.font(style));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int arabicRuns = 0;
        // Runs in Public Sans are the Latin part and are skipped. Every other run must come from
        // the bundled font and have a weight that matches the style asked for.
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont font = run.rawFont();
            if (font.familyName().startsWith(u"Public Sans"_s))
                continue;
            ++arabicRuns;
            // The bundled fonts carry our family name in their name table.
            EXPECT_TRUE(font.fontTable("name").contains(QByteArray("\0T\0a\0r\0n\0w\0e\0l\0l", 16)))
                << (bold ? "bold: " : "regular: ") << font.familyName().toStdString();
            EXPECT_EQ(font.weight() >= QFont::Bold, bold) << font.styleName().toStdString();
        }
        // Each style must produce at least one non-Latin run, or the loop above would have checked
        // nothing.
        EXPECT_GE(arabicRuns, 1);
    }
}
