// QtOutputIdentities: the compositor's outputs as Qt's Wayland screens know them (the output's
// name, make, model and serial, with its frame in the compositor's logical pixels), for an agent
// that names outputs only by their index.
#pragma once

#include "logic/desktoprules/OutputsByFrame.h"

#include <QObject>

#include <functional>
#include <vector>

class QtOutputIdentities : public QObject {
    Q_OBJECT
public:
    // changed is called whenever a screen comes, goes or moves.
    explicit QtOutputIdentities(std::function<void()> changed, QObject* parent = nullptr);

    static std::vector<FramedOutput> outputs();

private:
    void watch(class QScreen* screen);

    std::function<void()> m_changed;
};
