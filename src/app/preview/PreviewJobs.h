// The preparation of the preview's shapes away from the window's thread.
//
// Each selection starts one job: it gathers the shape and prepares it. A new
// job drops the one before (its flag is set, it ends at its next look, and
// what it made is thrown away), so that only the newest selection is drawn.
// Whoever is about to change what a running job reads (the KML tree, when it
// is replaced) first calls DropAll, which also waits for the job to end.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

#include "preview/PreparedShape.h"

class QThreadPool;

namespace marovel {

class TPreviewJobs : public QObject {
  Q_OBJECT
 public:
  // What a job gathers; it looks at the flag now and then and stops once it
  // is set.
  using TGather = std::function<TPreviewShape(const std::atomic<bool>& cancel)>;

  explicit TPreviewJobs(QObject* parent = nullptr);
  ~TPreviewJobs() override;

  // Drops the running job and starts this one.
  void Start(TGather gather);
  // Drops the running job and waits until no job runs.
  void DropAll();
  // Waits until the newest job has ended (tests and benchmarks).
  void WaitForDone();

 signals:
  // The newest job's shape, on the window's thread.
  void Ready(std::shared_ptr<const TPreparedShape> shape);

 private:
  QThreadPool* Pool_ = nullptr;
  std::shared_ptr<std::atomic<bool>> Cancel_;
  quint64 Generation_ = 0;
};

}  // namespace marovel
