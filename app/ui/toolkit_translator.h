#pragma once

#include <QTranslator>

// Gives the toolkit's own control texts (dialog buttons, tooltips, pickers) from our
// translation tables instead of Qt's, which lack several of our languages.
class ToolkitTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
};
