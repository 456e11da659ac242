/*
 * Builds a text view for fixed paragraphs; with scrolling off, whoever places it has to give it a
 * frame tall enough for the whole text.
 */
#include "App/Classes/UI/ReadOnlyTextView.h"

#include "App/Classes/UI/AppStyle.h"

std::shared_ptr<platform::TextView> MakeReadOnlyTextView(const platform::Font& font,
                                                         const std::string& text) {
  auto textView = platform::View::make<platform::TextView>();
  textView->setEditable(false);
  textView->setScrollEnabled(false);
  textView->setFont(font);
  textView->setBackgroundColor(AppBackgroundColor());
  textView->setText(text);
  return textView;
}
