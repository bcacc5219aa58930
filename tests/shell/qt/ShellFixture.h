/*
 * Gives each shell test a main window built on a fresh temporary folder, with all the pieces the
 * window needs declared as members in dependency order: the clock and format settings come first,
 * the context points at them, and the window is last. Create() must run before any helper that
 * touches the form. SetUp and TearDown clear the injected file faults around every test.
 * WriteDataFile and Captions work through their own storages, so they prepare and check data files
 * apart from the window's storage.
 */
#pragma once
// A main window on a temporary program folder, on virtual time, with the message boxes
// recorded instead of shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedMessages.h"
#include "common/DateTime.h"
#include "platform/os/FileCalls.h"
#include "shell/MessageService.h"
#include "shell/qt/MainForm.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/TempFolder.h"
#include "support/VirtualTime.h"

namespace pb::test {

class ShellFixture : public ::testing::Test {
protected:
    // The virtual clock starts at 10:00 on 14 December 2026, and it fills both of the first two
    // slots of the context.
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 10, 0)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TScriptedMessages messages;
    TTempFolder folder{"pb-shell"};
    // This is a reference into the folder, so it relies on folder being declared before it.
    const std::filesystem::path& dir = folder.Path();
    std::unique_ptr<TfmMain> form;

    void SetUp() override { filecalls::ClearFaults(); }
    // The faults are cleared before the form is freed, so whatever the form does on destruction
    // runs without an injected fault.
    void TearDown() override {
        filecalls::ClearFaults();
        form.reset();
    }
    // The trailing slash lets a file name be appended directly, as in AppPath() +
    // "Pocketbell.chm".
    std::string AppPath() const { return dir.string() + "/"; }
    std::string DataFile() const { return (dir / "PocketbellData.dat").string(); }
    void Create() { form = std::make_unique<TfmMain>(AppPath(), messages, context); }
    // Closes the window as the user does (autosave, settings) and frees it.
    void CloseForm() {
        form->close();
        form.reset();
    }
    void PutText(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Writes a data file holding one event per caption.
    void WriteDataFile(const std::string& file, const std::vector<std::string>& captions) {
        TSchedulerStorage source(context);
        int hour = 8;
        for (const std::string& caption : captions) {
            TSchedulerEvent* e = source.CreateEvent();
            e->SetCaption(caption);
            // The events take consecutive hours from 08:00 on the same day: two captions give
            // 08:00 and 09:00, each lasting 1/24 of a day, which is one hour.
            e->SetStart(EncodeDateTime(2026, 12, 14, hour++));
            e->SetDuration(1.0 / 24);
            e->Post();
        }
        source.SaveToFile(file);
    }
    // The captions a data file holds, in row order.
    std::vector<std::string> Captions(const std::string& file) {
        // The file is read into a new storage, so what is checked is the file itself and not the
        // window's data in memory.
        TSchedulerStorage storage(context);
        storage.LoadFromFile(file);
        std::vector<std::string> out;
        for (int i = 0; i < storage.EventCount(); ++i)
            out.push_back(storage.Events(i).Caption());
        return out;
    }
    void AddEvent(const std::string& caption) {
        // The event goes into the window's own storage, so Create() must have run first. Every
        // event added this way starts at 09:00 the day after the virtual now.
        TSchedulerEvent* e = form->Storage().CreateEvent();
        e->SetCaption(caption);
        e->SetStart(EncodeDateTime(2026, 12, 15, 9));
        e->SetDuration(1.0 / 24);
        e->Post();
    }
};

}  // namespace pb::test
