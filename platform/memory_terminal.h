#pragma once
// A terminal in memory for tests: cells, cursor and a queue of keys.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/terminal.h"

class MemoryTerminal : public Terminal {
public:
    MemoryTerminal(int columns = 80, int rows = 25);

    bool open() override;
    void close() override;
    void present() override;
    bool waitKey(int timeoutMs) override;
    bool readKey(KeyInput& key) override;
    void suspend() override { ++suspends_; }
    void resume() override { markAllDirty(); }

    // Queues a final key code.
    void typeKey(KeyCode code);
    // Queues a character and scan code as the PC keyboard reports them
    // (E0 prefixes included).
    void typeRaw(unsigned char ch, unsigned char scan);
    // Queues the keys (and mouse reports) a terminal would produce by sending
    // these bytes.
    void typeBytes(std::string_view bytes);
    // Queues what the mouse did.
    void typeMouse(const MouseReport& report);
    // Queues each character as typed on a US keyboard.
    void typeText(std::string_view text);
    size_t pendingKeys() const { return keys_.size(); }
    // The terminal window changes its size.
    void setSize(int columns, int rows) { resize(columns, rows); }

    // A test that waits for more keys than it queued would spin for ever; after
    // this many empty polls in a row the terminal ends the process with a
    // message instead. 0 waits for ever.
    void setStarvationLimit(long polls) { starvationLimit_ = polls; }

    // The characters of a row (or part of it) as bytes.
    std::string rowText(int y, int x = 0, int count = -1) const;
    unsigned char attrAt(int x, int y) const { return cellAttr(cellAt(x, y)); }
    unsigned char charAt(int x, int y) const { return cellChar(cellAt(x, y)); }

    long presentCount() const { return presents_; }
    long rowsPresented() const { return rowsPresented_; }
    long suspendCount() const { return suspends_; }

private:
    std::deque<KeyInput> keys_;
    KeyDecoder decoder_;
    long starvationLimit_ = 100000;
    long emptyPolls_ = 0;
    long presents_ = 0;
    long rowsPresented_ = 0;
    long suspends_ = 0;
};
