#pragma once
// A fresh screen on a memory terminal for every test.

#include <gtest/gtest.h>

#include <optional>

#include "platform/memory_terminal.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/ui_session.h"

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        terminal.setStarvationLimit(1000);
        terminal.open();
        ui.emplace(terminal, nullptr, nullptr, nullptr);
    }
    void TearDown() override { ui.reset(); }

    // Covers the screen with a pattern of characters and colours, so that a
    // restored region shows exactly where it came from.
    void fillPattern() {
        for (int y = 0; y < terminal.rows(); ++y)
            for (int x = 0; x < terminal.columns(); ++x) {
                Cell cell = makeCell((unsigned char)('A' + (x + y) % 26), (unsigned char)((x * 7 + y) & 0x7F));
                terminal.writeCells(x, y, &cell, 1);
            }
    }
    std::vector<Cell> allCells() const {
        std::vector<Cell> cells;
        for (int y = 0; y < terminal.rows(); ++y)
            for (int x = 0; x < terminal.columns(); ++x) cells.push_back(terminal.cellAt(x, y));
        return cells;
    }

    MemoryTerminal terminal{80, 25};
    std::optional<UiSession> ui;
};
