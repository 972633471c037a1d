#pragma once
// Picking a file: wherever a file name is asked, a pattern, a directory or a
// name that does not exist opens a list of the subdirectories and matching
// files of a directory, in which the user walks through directories, types
// the start of a name to jump to it, or types a new path.

#include <string>
#include <vector>

#include "ui/pick_list.h"
#include "ui/ptr_list.h"

struct DirectoryEntry {
    std::string name;  // exactly as the directory holds it; directories end with '/'
    bool isDirectory = false;
};

// Directories first, then the names byte by byte.
class TFileList : public TSortedPtrList {
public:
    TFileList() : TSortedPtrList(1, 10) { allowDuplicates = true; }
    ~TFileList() override;
    int compare(const void* a, const void* b) const override;
    void freeItem(void* item) override;
    void freeAll() override;
    const DirectoryEntry* entry(int32_t index) const { return static_cast<const DirectoryEntry*>(at(index)); }
};

class TFileDialog : public TPickList {
public:
    TFileDialog(const TRect& rect, const std::string& text);

    // Directory (absolute, ending with '/') and pattern from a typed text;
    // language text 337 for a directory that does not exist.
    void setPath(const std::string& text);
    void readDirectory();

    void drawTitle() override;
    void drawItem(int32_t index, unsigned char attr) override;
    void onEvent(UiEvent& event) override;

    const std::string& directory() const { return directory_; }
    const std::string& pattern() const { return pattern_; }
    std::string path() const { return directory_ + pattern_; }
    // The full name of the file chosen with Enter.
    const std::string& chosen() const { return chosen_; }

protected:
    // The path as the title shows it in `room` columns.
    std::string titlePath(int room, const char* ellipsis) const;

private:
    void drawSearch();
    void enterDirectory(const DirectoryEntry& entry);

    TFileList files_;
    std::string directory_;
    std::string pattern_;
    std::string search_;
    std::string chosen_;
};

// The picker the prompts open: the path in the top border of its frame.
class TFilePickerWindow : public TFileDialog {
public:
    explicit TFilePickerWindow(const std::string& text);
    void drawTitle() override;
};

// A file name shown through the screen's code page (names are UTF-8 or raw
// bytes; a byte that is not UTF-8 shows as it is, every cell byte is drawable).
std::string displayFileName(const std::string& name);

// Asks for a file name (the file-name history, helpTopic for F1) until an
// existing file is named; a pattern, a directory or a missing file opens the
// picker, whose choice is asked again for confirmation. False when cancelled.
bool askFileName(std::string& name, int maxLength, const char* prompt, int helpTopic);
// The picker on the text of name; true (and name the chosen file) when a file was chosen.
bool pickFile(std::string& name);
