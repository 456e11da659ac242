#pragma once

#include <iostream>
#include <memory>

#include "SetupLib/Source/AbstractLogWriter.h"

// Prints the log's events, taking them out of the log.
class ConsoleLogWriter : public AbstractLogWriter {
 public:
  explicit ConsoleLogWriter(std::shared_ptr<AnalyticsLog> analyticsLog,
                            std::ostream& output = std::cerr);

  // "==== Analytics Log ====" and then the events' upload text, as two lines.
  void flush() override;

 private:
  std::ostream& output_;
};
