#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

class QWidget;

namespace vireloup::app {

// Runs long work (reading projects, scanning folders) on worker threads while
// the window keeps repainting, and stops it when the window closes.
//
// A command starts jobs with start() and takes their results, in the order it
// chooses, with wait(): wait() runs a local event loop until the job has
// finished, so the command reads like straight-line code while the window
// stays alive. Disable the command buttons for the run (see
// RPPPluginExtractorApp::BusyScope): input is handled during wait().
//
// Once stop is requested (the watched window received a close event, or the
// application is quitting) every wait() returns std::nullopt at once: the
// command must then return without touching the window further or opening a
// dialog. Jobs receive a std::stop_token to end early; queued jobs that have
// not begun still run but see the request. The destructor waits for the jobs
// that are running.
class BackgroundWork final : public QObject {
public:
    explicit BackgroundWork(int threads);
    ~BackgroundWork() override;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // A close event on this window requests stop.
    void stop_when_closed(QWidget* window);

    // Queues job(std::stop_token) on a worker thread. Jobs run in the order
    // they were started, as many at a time as there are threads. The job must
    // return a value and must not touch widgets.
    template <typename Job> auto start(Job job) -> QFuture<std::invoke_result_t<const Job&, std::stop_token>>
    {
        return QtConcurrent::run(&pool_,
                                 [job = std::move(job), token = stop_.get_token()]() { return job(token); });
    }

    // Queues a job that must not be cut off, such as writing a file, on a
    // worker thread of its own. A stop request does not skip it; its wait()
    // returns std::nullopt as any other, while the job runs to its end.
    // finish_writes() and the destructor wait for it.
    template <typename Job>
    auto start_write(Job job) -> QFuture<std::invoke_result_t<const Job&, std::stop_token>>
    {
        return QtConcurrent::run(&writes_,
                                 [job = std::move(job), token = stop_.get_token()]() { return job(token); });
    }

    // Waits for every job started with start_write(): the program must not
    // end while a file is half written.
    void finish_writes() { writes_.waitForDone(); }

    // The job's result once it has finished; std::nullopt when stop was
    // requested first. An exception that escaped the job is rethrown here.
    template <typename T> std::optional<T> wait(QFuture<T> future)
    {
        QFutureWatcher<T> watcher;
        watcher.setFuture(future);
        if (!wait_finished(watcher)) {
            return std::nullopt;
        }
        try {
            return future.takeResult();
        } catch (const QUnhandledException& wrapped) {
            // An exception the job let escape: rethrow it as it was thrown,
            // for the command's guard to report.
            if (wrapped.exception()) {
                std::rethrow_exception(wrapped.exception());
            }
            throw;
        }
    }

    // start() and wait() in one.
    template <typename Job>
    auto run(Job job) -> std::optional<std::invoke_result_t<const Job&, std::stop_token>>
    {
        return wait(start(std::move(job)));
    }

    void request_stop();
    [[nodiscard]] bool stop_requested() const noexcept { return stop_.stop_requested(); }
    // True while a wait() is in progress.
    [[nodiscard]] bool waiting() const noexcept { return !loops_.empty(); }
    // True while a job started with start() is running on a worker thread.
    [[nodiscard]] bool jobs_running() const { return pool_.activeThreadCount() > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wait_finished(QFutureWatcherBase& watcher);

    std::stop_source stop_;
    std::vector<QEventLoop*> loops_;
    QWidget* watched_ = nullptr;
    QThreadPool pool_;
    QThreadPool writes_;
};

} // namespace vireloup::app
