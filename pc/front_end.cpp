/*
 * Keeps what the host sets for front ends: the device in use and what it may say about the
 * picture. The values are plain globals without a lock, and setFrontEnd must come before the first
 * frontEnd() call, which otherwise ends the process.
 */
#include "pc/front_end.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zelvane::pc {

namespace {

FrontEnd* current = nullptr;
std::string currentTitleNote;
std::function<std::string()> letterSource;
bool crossEyedPictures = false;

}  // namespace

void setFrontEnd(FrontEnd* frontEnd) {
  // Only the pointer is kept, so the object must outlive its use here.
  current = frontEnd;
}

FrontEnd& frontEnd() {
  if (current == nullptr) {
    std::fputs("zelvane: internal error: no front end set\n", stderr);
    std::abort();
  }
  return *current;
}

void setTitleNote(std::string note) {
  currentTitleNote = std::move(note);
}

const std::string& titleNote() {
  return currentTitleNote;
}

void setPictureLetters(std::function<std::string()> letters) {
  letterSource = std::move(letters);
}

std::string pictureLetters() {
  // Asked afresh at each call; calling an empty std::function would throw.
  return letterSource ? letterSource() : std::string();
}

void setPictureCrossEyed(bool crossEyed) {
  crossEyedPictures = crossEyed;
}

bool pictureCrossEyed() {
  return crossEyedPictures;
}

}  // namespace zelvane::pc
