#include "platform/qt_file_dialogs.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Sets an environment variable for the scope, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

struct Shown {
    QString folder;
    QString name;
};

// Once the dialog is up, notes its folder and typed name and cancels it.
void cancelWhenShown(Shown &shown)
{
    QTimer::singleShot(0, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                shown.folder = d->directory().absolutePath();
                if (auto *edit = d->findChild<QLineEdit *>(u"fileNameEdit"_s))
                    shown.name = edit->text();
                d->reject();
                return;
            }
        ADD_FAILURE() << "no file dialog";
    });
}
} // namespace

// The open dialog starts in the documents folder when there is one, else in the home
// folder, with no name typed in, so the user can open a file at once.
TEST(QtFileDialogsTest, OpenStartsInAFolderThatExistsWithNoNameTyped)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ScopedEnv homeVariable("HOME", home.path().toUtf8());
    const ScopedEnv config("XDG_CONFIG_HOME", QByteArray());
    const ScopedEnv documents("XDG_DOCUMENTS_DIR", QByteArray());
    QtFileDialogs dialogs;
    for (const bool withDocuments : {false, true}) {
        SCOPED_TRACE(withDocuments ? "with Documents" : "without Documents");
        if (withDocuments) {
            ASSERT_TRUE(QDir(home.path()).mkdir(u"Documents"_s));
        }
        Shown shown;
        cancelWhenShown(shown);
        EXPECT_FALSE(runTask(dialogs.chooseFileToOpen({u"csv"_s})));
        EXPECT_EQ(shown.folder, withDocuments ? QDir(home.path()).filePath(u"Documents"_s) : QDir(home.path()).absolutePath());
        EXPECT_EQ(shown.name, QString());
        processEvents();
    }
}
