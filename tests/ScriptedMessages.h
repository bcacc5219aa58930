#pragma once
// A message service for widget tests: it records every box and answers questions from a
// script of button captions, so no modal box ever blocks a test.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "shell/MessageService.h"

namespace pb::test {

struct TScriptedMessages : IMessageService {
    struct TBox {
        std::string caption, text;
        TMessageKind kind;
        std::vector<std::string> buttons;
    };
    std::vector<TBox> boxes;
    // Captions of the buttons to press, in order; a question with no answer left is closed
    // (its last button) and fails the test.
    std::deque<std::string> answers;

    void ShowMessage(const std::string& caption, const std::string& text,
                     TMessageKind kind) override {
        boxes.push_back({caption, text, kind, {}});
    }
    int Ask(const std::string& caption, const std::string& text, TMessageKind kind,
            const std::vector<std::string>& buttons) override {
        boxes.push_back({caption, text, kind, buttons});
        if (answers.empty()) {
            ADD_FAILURE() << "unanswered question: " << text;
            return static_cast<int>(buttons.size()) - 1;
        }
        const std::string answer = answers.front();
        answers.pop_front();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] == answer)
                return static_cast<int>(i);
        ADD_FAILURE() << "no button \"" << answer << "\" in: " << text;
        return static_cast<int>(buttons.size()) - 1;
    }
    std::string LastText() const { return boxes.empty() ? std::string() : boxes.back().text; }
};

}  // namespace pb::test
