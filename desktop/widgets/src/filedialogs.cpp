// The file dialogs: Qt's own file dialog with the Windows-style filter, default name and
// default extension of the dialog component; the chosen path as the file system names it.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include "desktop/cp1252.hpp"
#include "desktop/stdctrls.hpp"
#include "plat/msgbox.hpp"
#include "qtbridge.hpp"

namespace dsk {

namespace {

std::function<void(const TFileDialogView&)> g_fileDialogProbe;

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// The file system's bytes of a path Qt gives, and back.
std::string FileSystemPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString QtPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// What the dialog lists now: its view's entries under the folder shown.
TFileDialogView ViewOf(QFileDialog& dialog)
{
    TFileDialogView view;
    if (auto* list = dialog.findChild<QListView*>("listView"); list && list->model()) {
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
            view.listed.push_back(FileSystemPath(model->index(row, 0, list->rootIndex()).data().toString()));
    }
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit"))
        view.proposed = FileSystemPath(name->text());
    view.filter = FromQ(dialog.selectedNameFilter());
    return view;
}

// Shows the dialog until it has listed its folder (at most 5 s) and hands the view over.
void Probe(QFileDialog& dialog)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, [&](const QString&) {
            // The view sorts and filters what arrived on the next pass of the loop.
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
    dialog.show();
    limit.start(5000);
    loop.exec();
    g_fileDialogProbe(ViewOf(dialog));
    dialog.hide();
}

// Windows' filter ("Description|*.a;*.b|...") in Qt's form ("Description (*.a *.b);;...").
std::string QtFileFilter(const std::string& filter)
{
    if (filter.empty())
        return {};
    const std::vector<std::string> parts = Split(filter, '|');
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::string pattern : Split(parts[i + 1], ';')) {
            while (!pattern.empty() && pattern.front() == ' ')
                pattern.erase(0, 1);
            while (!pattern.empty() && pattern.back() == ' ')
                pattern.pop_back();
            if (pattern.empty())
                continue;
            // "*.*" names every file, with or without a dot in its name.
            if (pattern == "*.*")
                pattern = "*";
            patterns += (patterns.empty() ? "" : " ") + pattern;
        }
        if (patterns.empty())
            continue;
        // Qt takes the last parenthesized group as the patterns and, with the details
        // hidden, shows the rest: the description as written.
        out += (out.empty() ? "" : ";;") + parts[i] + " (" + patterns + ")";
    }
    return out;
}

} // namespace

void SetFileDialogProbe(std::function<void(const TFileDialogView&)> probe)
{
    g_fileDialogProbe = std::move(probe);
}

bool TOpenDialog::Execute()
{
    std::optional<std::string> answer;
    const bool scripted = TakeFileAnswer(answer);
    const bool asked = !scripted && !g_scriptActive && !plat::headless();
    if (scripted && !answer) {
        Transcribe(std::string(Saving() ? "save-file" : "open-file") + " \"" + Cp1252ToUtf8(Title) + "\" cancel");
        return false;
    }
    if (!scripted && !asked) {
        Transcribe(std::string(Saving() ? "save-file" : "open-file") + " \"" + Cp1252ToUtf8(Title) + "\" cancel");
        return false;
    }

    QFileDialog dialog(QApplication::activeWindow(), ToQ(Title));
    // The dialog of the toolkit itself, the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString filters = ToQ(QtFileFilter(Filter));
    if (!filters.isEmpty())
        dialog.setNameFilters(filters.split(";;"));
    if (!DefaultExt.empty())
        dialog.setDefaultSuffix(ToQ(DefaultExt));
    if (!InitialDir.empty() && QFileInfo(QtPath(InitialDir)).isDir())
        dialog.setDirectory(QtPath(InitialDir));
    // The name proposed: the component's file name, without a folder of its own.
    if (!FileName.empty())
        dialog.selectFile(QFileInfo(QtPath(FileName)).fileName());
    if (scripted && g_fileDialogProbe)
        Probe(dialog);

    QString chosen;
    if (scripted) {
        // The answer as a person types it into the name field: the dialog adds the default
        // extension and gives the path as it gives a person's choice.
        const QString typed = QString::fromUtf8(answer->c_str());
        const QFileInfo info(typed);
        if (info.isAbsolute() && !info.absoluteDir().exists()) {
            // A folder the dialog cannot show: the path as typed, completed the same way.
            chosen = typed;
            if (!DefaultExt.empty() && info.suffix().isEmpty())
                chosen += "." + ToQ(DefaultExt);
        } else {
            dialog.selectFile(typed);
            chosen = dialog.selectedFiles().value(0);
        }
    } else if (ExecDialog(dialog) == QDialog::Accepted) {
        chosen = dialog.selectedFiles().value(0);
    }
    const std::string path = FileSystemPath(chosen);
    Transcribe(std::string(Saving() ? "save-file" : "open-file") + " \"" + Cp1252ToUtf8(Title) + "\" " +
               (chosen.isEmpty() ? std::string("cancel") : path));
    if (chosen.isEmpty())
        return false;
    FileName = path;
    return true;
}

} // namespace dsk
