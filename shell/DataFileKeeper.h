#pragma once
// TDataFileKeeper: the reminder program's current data file and every load and save of it.
// Each load and save runs under the data file's lock, saves are atomic, the automatic save
// keeps the previous file as the ".~dat" backup (or, for a file that loaded but looked
// damaged, in a copy of its own), and a file that failed to load is never saved over unasked.
#include <memory>
#include <string>

namespace pb {

class IClock;
class TDataFileChange;
class TDataFilePrefetch;
class TSchedulerStorage;

class TDataFileKeeper {
public:
    // How long a load or save waits for another program's change of the same file.
    static constexpr int kLockWaitMilliseconds = 5000;

    // The clock names the copy of a damaged file. Neither is owned.
    TDataFileKeeper(TSchedulerStorage& storage, const IClock& clock);
    ~TDataFileKeeper();

    const std::string& FileName() const { return fileName_; }

    // Makes `fileName` the data file and loads it when it exists (a missing file is no error:
    // the first save makes it). A failed load reaches the caller; the storage keeps its
    // events, and the file is kept from saves until Save As or a successful Open. The file
    // read ahead by `prefetch`, when it is still the same, is not read again.
    void LoadAtStart(const std::string& fileName, TDataFilePrefetch* prefetch = nullptr);
    // Loads another file. False when it does not exist (nothing changes). A failed load
    // reaches the caller and changes nothing: events, file name and protection stay.
    bool Open(const std::string& fileName);
    // Saves the events over the current file, without a backup copy. Refused with
    // EFileError while the file is one that failed to load.
    void Save();
    // Makes `fileName` the current file (also when the save then fails) and saves to it.
    void SaveAs(const std::string& fileName);
    // Backup copy and save; never throws. False when nothing was saved or the backup
    // failed; AutoSaveProblem() then tells why, until a save succeeds.
    bool AutoSave();

    // True while the current file is one that failed to load.
    bool LoadFailed() const { return loadFailed_; }
    // Why the last automatic save, or its backup, failed; empty after a good save.
    const std::string& AutoSaveProblem() const { return problem_; }
    // What a load found odd about the file (damaged-looking content, no write permission);
    // empty when nothing.
    const std::string& LoadNote() const { return loadNote_; }

private:
    static std::unique_ptr<TDataFileChange> NewChange(const std::string& fileName);
    std::unique_ptr<TDataFileChange> Locked(const std::string& fileName) const;
    void SaveWith(TDataFileChange& change);
    void LoadInto(TDataFileChange& change, TDataFilePrefetch* prefetch = nullptr);

    TSchedulerStorage& storage_;
    const IClock& clock_;
    std::string fileName_;
    // The change object of the current file, kept between saves so that each backup is the
    // file as the previous load or save left it; null while there is no usable one.
    std::unique_ptr<TDataFileChange> change_;
    bool loadFailed_ = false;
    std::string problem_;
    std::string loadNote_;
};

}  // namespace pb
