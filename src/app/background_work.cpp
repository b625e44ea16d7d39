#include "app/background_work.hpp"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace vireloup::app {

BackgroundWork::BackgroundWork(int threads)
{
    pool_.setMaxThreadCount(std::max(threads, 1));
    writes_.setMaxThreadCount(1);
}

BackgroundWork::~BackgroundWork()
{
    if (watched_ != nullptr) {
        watched_->removeEventFilter(this);
    }
    stop_.request_stop();
    pool_.waitForDone();
    writes_.waitForDone();
}

void BackgroundWork::stop_when_closed(QWidget* window)
{
    watched_ = window;
    window->installEventFilter(this);
}

void BackgroundWork::request_stop()
{
    stop_.request_stop();
    for (QEventLoop* loop : loops_) {
        loop->quit();
    }
}

bool BackgroundWork::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watched_ && event->type() == QEvent::Close) {
        request_stop();
    }
    return false;
}

bool BackgroundWork::wait_finished(QFutureWatcherBase& watcher)
{
    if (stop_requested()) {
        return false;
    }
    if (!watcher.isFinished()) {
        QEventLoop loop;
        connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        loops_.push_back(&loop);
        if (!watcher.isFinished()) {
            loop.exec();
        }
        loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
    }
    if (!watcher.isFinished()) {
        // The loop was left without the job: the application is quitting.
        request_stop();
        return false;
    }
    return !stop_requested();
}

} // namespace vireloup::app
