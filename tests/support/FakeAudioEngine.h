#pragma once

#include "platform/AudioEngine.h"

#include <QMetaObject>

#include <string>
#include <utility>
#include <vector>

// An engine the test drives by hand: it records what the player asked of it, and the test
// plays the engine's part by calling the report functions below. What the engine does by
// itself it does as AudioEngine promises (the contract cases of
// tests/platform/AudioEngineContractTest.cpp run on it too): a load, an unload or a failure
// completes the seeks in flight as unfinished, later, from the event loop; a seek without a
// playable item completes unfinished; rates are clamped.
class FakeAudioEngine final : public AudioEngine {
public:
    struct Load {
        std::string location;
        double start = 0;
    };

    std::vector<Load> loads;
    std::vector<std::string> titles;
    std::vector<double> seeks;
    std::vector<SeekCompletion> pendingSeeks;
    std::vector<double> rates;
    int unloads = 0;
    bool playing = false;
    double rate = 1;
    ItemStatus status = ItemStatus::none;
    std::optional<double> itemDuration;
    bool waiting = false;

    void load(const std::string& location, double startSeconds) override
    {
        loads.push_back({location, startSeconds});
        status = ItemStatus::loading;
        itemDuration.reset();
        supersedeSeeks();
    }
    void unload() override
    {
        ++unloads;
        status = ItemStatus::none;
        itemDuration.reset();
        supersedeSeeks();
    }
    void setTitle(const std::string& title) override { titles.push_back(title); }
    void play(double value) override
    {
        setRate(value);
        playing = true;
    }
    void pause() override { playing = false; }
    void setRate(double value) override
    {
        rate = clampedRate(value);
        rates.push_back(rate);
    }
    void seek(double seconds, SeekCompletion completion) override
    {
        seeks.push_back(seconds);
        if (status == ItemStatus::none || status == ItemStatus::failed)
            completeUnfinished(std::move(completion));
        else
            pendingSeeks.push_back(std::move(completion));
    }
    ItemStatus itemStatus() const override { return status; }
    std::optional<double> duration() const override { return itemDuration; }
    bool isWaiting() const override { return waiting; }

    // The engine's side of things.
    void becomeReady(std::optional<double> seconds)
    {
        status = ItemStatus::ready;
        itemDuration = seconds;
        emit itemStatusChanged();
    }
    void fail()
    {
        status = ItemStatus::failed;
        playing = false;
        supersedeSeeks();
        emit itemStatusChanged();
    }
    void reachEnd()
    {
        playing = false;
        emit itemEnded();
    }
    void report(double seconds) { emit timeReported(seconds); }
    void setWaiting(bool value)
    {
        waiting = value;
        emit waitingChanged();
    }
    // The pending seeks' completions run now: finished, or not.
    void completeSeeks()
    {
        for (auto& completion : takeSeeks())
            if (completion)
                completion(true);
    }
    void abandonSeeks()
    {
        for (auto& completion : takeSeeks())
            if (completion)
                completion(false);
    }

private:
    std::vector<SeekCompletion> takeSeeks() { return std::exchange(pendingSeeks, { }); }
    void completeUnfinished(SeekCompletion completion)
    {
        if (completion)
            QMetaObject::invokeMethod(this, [completion = std::move(completion)] { completion(false); },
                                      Qt::QueuedConnection);
    }
    void supersedeSeeks()
    {
        for (auto& completion : takeSeeks())
            completeUnfinished(std::move(completion));
    }
};
