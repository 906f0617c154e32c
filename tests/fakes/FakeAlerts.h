// FakeAlerts: records each alert and presses the button the test chose (the first by default).
#pragma once

#include "logic/ports/Alerts.h"

#include <deque>
#include <functional>

class FakeAlerts : public Alerts {
public:
    struct Shown {
        std::string message;
        std::vector<std::string> buttons;
    };

    std::optional<std::size_t> runInformational(const std::string& message,
                                                const std::vector<std::string>& buttons) override {
        shown.push_back({message, buttons});
        // What else happens while the alert waits for its answer.
        if (whileShown) {
            const std::function<void()> meanwhile = std::move(whileShown);
            whileShown = nullptr;
            meanwhile();
        }
        if (answers.empty())
            return 0;
        const std::optional<std::size_t> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Shown> shown;
    std::deque<std::optional<std::size_t>> answers;
    std::function<void()> whileShown;
};
