#pragma once

// The texts a user sees below an item: every visible text and text field, sorted.

#include <QCoreApplication>
#include <QEvent>
#include <QQuickItem>
#include <QStringList>

#include <string>

inline void collectVisibleTexts(QQuickItem *item, QStringList &out)
{
    if (!item || !item->isVisible())
        return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            out.append(text);
    }
    for (QQuickItem *child : item->childItems())
        collectVisibleTexts(child, out);
}

// One text a line, so that a failed comparison reads well.
inline std::string visibleTexts(QQuickItem *root)
{
    // Items a view let go of stay in the tree until their deletion has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList out;
    collectVisibleTexts(root, out);
    out.sort();
    return out.join(u'\n').toStdString();
}
