#include "platform/SetupShellLinux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/XdgFolders.h"

namespace fs = std::filesystem;

namespace pb {

namespace {

// Escapes for a desktop entry "string" value: the backslash itself, then line breaks.
std::string EscapeValue(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

std::string IconBeside(const std::string& target) {
    fs::path program(target);
    for (const char* extension : {".svg", ".png"}) {
        fs::path icon = program.parent_path() / (program.stem().string() + extension);
        std::error_code error;
        if (fs::is_regular_file(icon, error))
            return icon.string();
    }
    return "";
}

std::vector<std::string> SplitParameters(const std::string& parameters) {
    std::vector<std::string> parts;
    std::istringstream words(parameters);
    std::string word;
    while (words >> word)
        parts.push_back(word);
    return parts;
}

// Runs a helper quietly and waits for it; its failure only costs the mark it would set.
void RunQuietly(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (child > 0)
        ::waitpid(child, nullptr, 0);
}

// Writes the shortcut under a temporary name and renames it over the old one, so a menu
// never reads half of it. Unlike the installation record and the registry it is not forced
// onto the disk first: like the copied program files it holds nothing of the user's, a crash
// costs at most a shortcut that running Setup again makes anew, and each forced write costs
// the installation a disk round trip.
void ReplaceShortcutFile(const std::string& linkFile, const std::string& text) {
    const std::string temp = linkFile + ".~setup" + std::to_string(::getpid());
    int handle = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = handle >= 0;
    for (std::size_t done = 0; written && done < text.size();) {
        ssize_t count = ::write(handle, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        done += written ? static_cast<std::size_t>(count) : 0;
    }
    int error = errno;
    if (handle >= 0 && ::close(handle) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temp.c_str(), linkFile.c_str()) == 0)
        return;
    if (written)
        error = errno;
    ::unlink(temp.c_str());
    throw ESetupError("Cannot create the shortcut " + linkFile + ": " + std::strerror(error));
}

}  // namespace

std::string QuoteExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::string DesktopEntryText(const std::string& title, const std::string& target,
                             const std::string& arguments, const std::string& icon) {
    std::string exec = QuoteExecArgument(target);
    for (const auto& argument : SplitParameters(arguments))
        exec += " " + QuoteExecArgument(argument);
    std::string text =
        "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EscapeValue(title) +
        "\nExec=" + EscapeValue(exec) + "\nTerminal=false\n";
    if (!icon.empty())
        text += "Icon=" + EscapeValue(icon) + "\n";
    return text;
}

std::string TLinuxSetupShell::SpecialFolder(TSpecialFolder folder) {
    const bool system = InstallsSystemWide();
    switch (folder) {
        case sfProgramFiles:
            return system ? "/opt" : XdgHome() + "/.local/opt";
        case sfPrograms:
        case sfStartMenu:
            return system ? "/usr/local/share/applications" : XdgDataHome() + "/applications";
        case sfDesktop:
            return XdgDesktopFolder();
        case sfStartup:
            return system ? "/etc/xdg/autostart" : XdgConfigHome() + "/autostart";
    }
    return "";
}

void TLinuxSetupShell::CreateShortcut(const std::string& linkFile, const std::string& target,
                                      const std::string& arguments) {
    const fs::path link(linkFile);
    const std::string text =
        DesktopEntryText(link.stem().string(), target, arguments, IconBeside(target));
    ReplaceShortcutFile(linkFile, text);
    std::error_code error;
    if (fs::equivalent(link.parent_path(), XdgDesktopFolder(), error)) {
        ::chmod(linkFile.c_str(), 0755);
        // GNOME starts desktop launchers only when its metadata marks them trusted.
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            RunQuietly({"gio", "set", "-t", "string", linkFile, "metadata::trusted", "true"});
    }
}

bool TLinuxSetupShell::RunProgram(const std::string& path, const std::string& parameters,
                                  bool wait) {
    const std::string folder = fs::path(path).parent_path().string();
    std::vector<std::string> words = SplitParameters(parameters);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // The exec failure travels back through a pipe that a successful exec closes.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        if (!wait) {
            // Detached: the program outlives the installer and is nobody's zombie.
            ::setsid();
            pid_t grandchild = ::fork();
            if (grandchild != 0)
                ::_exit(grandchild < 0 ? 1 : 0);
        }
        int error = 0;
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            error = errno;
        else {
            ::execv(path.c_str(), argv.data());
            error = errno;
        }
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got;
    do
        got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got > 0)
        return false;
    // Without `wait` this is the detaching child's status, which tells whether it forked.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace pb
