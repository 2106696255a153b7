/*
 * Reads the four business details from the store's settings by key, each as its text form, with an
 * empty text for a missing setting.
 */
#include "model/business_details.h"

namespace {
QString settingText(const RecordStore &store, QStringView key)
{
    const Value *v = store.settings().find(key);
    return v ? v->textForm() : QString();
}
} // namespace

BusinessDetails businessDetailsOf(const RecordStore &store)
{
    return {
        .name = settingText(store, u"business"),
        .address = settingText(store, u"address"),
        .phone = settingText(store, u"phone"),
        .footerText = settingText(store, u"footer"),
    };
}
