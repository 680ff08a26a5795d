// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

namespace {

// One application object for the whole test program, made before the first test and
// styled as the program styles itself.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    application_ = new QApplication(argc_, argv_);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
  }
  void TearDown() override { delete application_; }

 private:
  int argc_ = 1;
  char name_[9] = "ui_tests";
  char* argv_[2] = {name_, nullptr};
  QApplication* application_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
