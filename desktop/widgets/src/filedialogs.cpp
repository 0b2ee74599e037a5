// The file dialogs.
#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "desktop/cp1252.hpp"
#include "desktop/stdctrls.hpp"
#include "desktop/utils.hpp"
#include "plat/msgbox.hpp"
#include "qtbridge.hpp"

namespace dsk {

// ---------------------------------------------------------------------------------------
// File dialogs

bool TOpenDialog::Execute()
{
    std::optional<std::string> answer;
    const bool scripted = TakeFileAnswer(answer);
    if (!scripted && !g_scriptActive && !plat::headless()) {
        const QString name = Saving() ? QFileDialog::getSaveFileName(nullptr, ToQ(Title), ToQ(InitialDir), ToQ(Filter))
                                      : QFileDialog::getOpenFileName(nullptr, ToQ(Title), ToQ(InitialDir), ToQ(Filter));
        if (!name.isEmpty())
            answer = FromQ(name);
    }
    Transcribe(std::string(Saving() ? "save-file" : "open-file") + " \"" + Cp1252ToUtf8(Title) + "\" " +
               (answer ? Cp1252ToUtf8(*answer) : "cancel"));
    if (!answer)
        return false;
    FileName = *answer;
    return true;
}

} // namespace dsk
