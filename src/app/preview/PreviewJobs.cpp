#include "preview/PreviewJobs.h"

#include <QPointer>
#include <QThreadPool>

namespace marovel {

TPreviewJobs::TPreviewJobs(QObject* parent) : QObject(parent), Pool_(new QThreadPool(this)) {
  // The newest job need not wait for the one it drops to notice.
  Pool_->setMaxThreadCount(2);
}

TPreviewJobs::~TPreviewJobs() {
  DropAll();
}

void TPreviewJobs::Start(TGather gather) {
  if (Cancel_) Cancel_->store(true);
  Cancel_ = std::make_shared<std::atomic<bool>>(false);
  const quint64 generation = ++Generation_;
  QPointer<TPreviewJobs> self(this);
  Pool_->start([this, self, cancel = Cancel_, generation, gather = std::move(gather)] {
    auto prepared = std::make_shared<TPreparedShape>(PrepareShape(gather(*cancel), cancel.get()));
    if (cancel->load()) return;
    // Delivered through the event loop; dropped when another job started
    // meanwhile (or the jobs are gone).
    QMetaObject::invokeMethod(
        this,
        [this, self, generation, prepared = std::shared_ptr<const TPreparedShape>(prepared)] {
          if (self && generation == Generation_) emit Ready(prepared);
        },
        Qt::QueuedConnection);
  });
}

void TPreviewJobs::DropAll() {
  if (Cancel_) Cancel_->store(true);
  ++Generation_;
  Pool_->waitForDone();
}

void TPreviewJobs::WaitForDone() {
  Pool_->waitForDone();
}

}  // namespace marovel
