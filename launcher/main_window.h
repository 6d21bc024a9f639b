// The program's one window, Form1: its handlers and its description.
#pragma once

#include <span>
#include <string_view>

#include "formrt/description.h"
#include "formrt/form.h"

namespace pelvanto {

class Form1 final : public formrt::Form {
 public:
  std::span<const formrt::NamedHandler> Handlers() const override;

 private:
  // Load: centres the window on the screen before it is first shown.
  void Form_Load();

  // The converter buttons and the banner: each opens one page of the maker's site.
  void Command1_Click();  // weight
  void Command2_Click();  // work, energy and heat
  void Command3_Click();  // power
  void Command5_Click();  // area
  void Command6_Click();  // volume and capacity
  void Command7_Click();  // temperature
  void Command8_Click();  // length
  void Picture1_Click();  // the home page

  // Exit.
  void Command4_Click();

  // Starts the command line that opens a page, and forgets the process it started.
  void OpenPage(std::wstring_view commandLine);
};

// The window and its eighteen controls, in creation order (window_description.cpp).
const formrt::WindowDescription& Form1Description();

// The window, its description and its handlers, as the runtime starts them.
const formrt::Project& PelvantoProject();

}  // namespace pelvanto
