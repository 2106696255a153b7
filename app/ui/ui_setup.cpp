#include "ui/ui_setup.h"

#include "model/logging.h"
#include "ui/snackbar.h"
#include "ui/toolkit_translator.h"
#include "ui/translator_bridge.h"
#include "ui/app_theme.h"
#include "ui/ui_theme.h"
#include "documents/document_fonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

namespace {
QString addFont(const QString &resource)
{
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        qCWarning(lcUi).noquote() << "Font missing from the resources:" << resource;
        return {};
    }
    return families.first();
}
} // namespace

UiFonts loadApplicationFonts()
{
    static const UiFonts fonts = [] {
        UiFonts f;
        f.textFamily = addFont(QStringLiteral(":/assets/fonts/PublicSans-Regular.ttf"));
        addFont(QStringLiteral(":/assets/fonts/PublicSans-Bold.ttf"));
        f.iconFamily = addFont(QStringLiteral(":/assets/fonts/MaterialSymbolsOutlined-Regular.ttf"));
        if (f.textFamily.isEmpty())
            f.textFamily = QGuiApplication::font().family();
        // Arabic script comes from one font that has every letter of Arabic and Urdu, the
        // documents' bundled Naskh: left to the machine's fallback, a word could mix two
        // fonts (Urdu's ہ and ے are missing from some) and its letters would not join.
        try {
            const QString arabicFamily = loadBundledArabicFonts();
            if (!QFont::substitutes(f.textFamily).contains(arabicFamily))
                QFont::insertSubstitution(f.textFamily, arabicFamily);
        } catch (const std::exception &e) {
            qCWarning(lcUi).noquote() << e.what();
        }
        if (f.iconFamily.isEmpty())
            f.iconFamily = QStringLiteral("Material Symbols Outlined");
        QFont appFont = QGuiApplication::font();
        appFont.setFamily(f.textFamily);
        // One body size for every text that sets none, popups included.
        appFont.setPixelSize(TypeScale::body);
        QGuiApplication::setFont(appFont);
        return f;
    }();
    return fonts;
}

void useApplicationStyle()
{
    QQuickStyle::setStyle(QStringLiteral("TarnwellStyle"));
}

UiServices createUiServices(QObject *parent, SystemAppearance *appearance, LanguageSource languages)
{
    const UiFonts fonts = loadApplicationFonts();
    UiServices s;
    s.theme = new UiTheme(appearance, fonts.textFamily, fonts.iconFamily, parent);
    s.translator = new TranslatorBridge(std::move(languages), parent);
    s.snackbar = new Snackbar(parent);
    s.toolkitTranslator = new ToolkitTranslator(parent);
    QCoreApplication::installTranslator(s.toolkitTranslator);
    qmlRegisterSingletonInstance("Tarnwell", 1, 0, "Theme", s.theme);
    qmlRegisterSingletonInstance("Tarnwell", 1, 0, "Tr", s.translator);
    qmlRegisterSingletonInstance("Tarnwell", 1, 0, "Snackbar", s.snackbar);
    return s;
}
