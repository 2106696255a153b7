/*
 * Checks the text userFacingMessage gives for a caught exception, both alone and placed into a
 * context template. A hook marks every translated text with "T:", so each expectation shows which
 * parts went through translation. A UserError's text comes back untouched, even inside the
 * context. A std::runtime_error's text is placed into the translated context. A thrown
 * non-exception becomes a translated "unknown error".
 */
#include "model/async.h"
#include "model/definitions.h"
#include "text/translate.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Throwing and catching turns any value, such as the int 42, into an exception_ptr that
// userFacingMessage can inspect.
std::exception_ptr thrown(auto error)
{
    try {
        throw error;
    } catch (...) {
        return std::current_exception();
    }
}

TEST(UserFacingMessage, UserErrorsAsTheyAreOthersDescribedAndTranslated)
{
    // Marks every text that goes through translation, so a second translation shows.
    const TranslateHookScope marking([](const QString &key, const TranslationParams &params) {
        return QStringLiteral("T:") + substitutePlaceholders(key, params);
    });
    const QString context = QStringLiteral("Could not save: {reason}");
    struct Case {
        std::exception_ptr error;
        QString bare;
        QString inContext;
    };
    const Case cases[] = {
        {thrown(UserError(QStringLiteral("Price must be above zero."))), QStringLiteral("Price must be above zero."),
         QStringLiteral("Price must be above zero.")},
        {thrown(std::runtime_error("disk full")), QStringLiteral("disk full"), QStringLiteral("T:Could not save: disk full")},
        {thrown(42), QStringLiteral("T:unknown error"), QStringLiteral("T:Could not save: T:unknown error")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(userFacingMessage(c.error), c.bare);
        EXPECT_EQ(userFacingMessage(c.error, context), c.inContext);
    }
}
} // namespace
