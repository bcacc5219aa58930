#pragma once
// THelpContents: the Help Contents command. The guide is "Pocketbell.chm" beside the
// program; when it is missing the user is told the full path it was looked for under. When
// it is there it opens with the desktop's application for CHM files if one is registered,
// otherwise the HTML copy of the same guide ("help/index.html" beside it) in the browser:
// most Linux desktops have no CHM viewer, and a help command that silently does nothing
// would be a failure reported as success.
#include <QString>
#include <QUrl>
#include <functional>
#include <string>

namespace pb {

class IMessageService;

class THelpContents {
public:
    // programFolder ends with '/'. The services default to the desktop's (xdg-mime, and
    // QDesktopServices::openUrl); tests give their own.
    using TOpenUrl = std::function<bool(const QUrl&)>;
    using THasChmViewer = std::function<bool()>;
    THelpContents(std::string programFolder, IMessageService& messages, TOpenUrl openUrl = {},
                  THasChmViewer hasChmViewer = {});

    std::string HelpFileName() const { return programFolder_ + "Pocketbell.chm"; }
    std::string HtmlGuideName() const { return programFolder_ + "help/index.html"; }
    // aContentsExecute.
    void Execute();

    // Whether xdg-mime names a default application for CHM files.
    static bool DesktopHasChmViewer();

private:
    std::string programFolder_;
    IMessageService& messages_;
    TOpenUrl openUrl_;
    THasChmViewer hasChmViewer_;
};

}  // namespace pb
