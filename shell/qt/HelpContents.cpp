/*
 * Opens the help guide through two injectable services, the URL opener and the CHM viewer check;
 * the constructor uses the desktop versions for any left empty.
 */
#include "shell/qt/HelpContents.h"

#include <QDesktopServices>
#include <QProcess>
#include <filesystem>

#include "shell/MessageService.h"

namespace pb {

THelpContents::THelpContents(std::string programFolder, IMessageService& messages, TOpenUrl openUrl,
                             THasChmViewer hasChmViewer)
    : programFolder_(std::move(programFolder)),
      messages_(messages),
      openUrl_(openUrl ? std::move(openUrl)
                       : TOpenUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })),
      hasChmViewer_(hasChmViewer ? std::move(hasChmViewer) : &THelpContents::DesktopHasChmViewer) {}

// A failure to start, a run longer than three seconds, a non-zero exit or empty output all count
// as no viewer.
bool THelpContents::DesktopHasChmViewer() {
    QProcess query;
    query.start("xdg-mime", {"query", "default", "application/vnd.ms-htmlhelp"});
    if (!query.waitForFinished(3000) || query.exitCode() != 0)
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

// The CHM file must exist even when the HTML copy is what opens; the copy is chosen only when no
// CHM viewer is registered and it exists, otherwise the CHM goes to the opener.
void THelpContents::Execute() {
    const std::string chm = HelpFileName();
    std::error_code error;
    // The error_code overload does not throw; a failed check counts as a missing file.
    if (!std::filesystem::is_regular_file(chm, error)) {
        messages_.ShowMessage("Pocketbell", "Cannot find help file: " + chm, mkPlain);
        return;
    }
    const std::string html = HtmlGuideName();
    const bool useHtml = !hasChmViewer_() && std::filesystem::is_regular_file(html, error);
    const std::string target = useHtml ? html : chm;
    if (!openUrl_(QUrl::fromLocalFile(QString::fromStdString(target))))
        messages_.ShowMessage("Pocketbell", "Cannot open help file: " + target, mkError);
}

}  // namespace pb
