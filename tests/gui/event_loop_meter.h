#pragma once
// For benchmark probes of a real window: the longest wait between the ticks
// of a 10 ms timer (how long the window could not answer its user) and the
// peak resident memory, sampled at every tick, while the meter lives.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The process's resident memory now, in kB.
long ResidentKilobytes();

class TEventLoopMeter : public QObject {
public:
    TEventLoopMeter();
    qint64 MaxGapMs() const { return FMaxGap; }
    long PeakResidentKilobytes() const { return FPeakRss; }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FMaxGap = 0;
    long FPeakRss = 0;
};
