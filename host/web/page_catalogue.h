// What the page offers before the program starts, as one JSON object: the
// stick models and the video cards with their one-line descriptions (the
// faulty cards marked), each model's legend of the standard pad, and the
// name of each control of the browser's standard numbering with where it
// arrives on the port through each model. The page checks its URL against
// these lists and fills its form from them.
//
//   {"sticks":[{"name":N,"summary":S,"legend":[{"control":C,"reaches":R,
//     "on_port":B},...],"buttons":[R,...],"axes":[R,...]},...],
//    "leads":[A,B] (each as a model: the two sticks of a Y-cable),
//    "videos":[{"name":N,"summary":S,"faulty":B},...],
//    "buttons":[NAME,...],"axes":[NAME,...]}
//
// "buttons" and "axes" name the standard numbering's controls (17 buttons, 4
// axes); a model's "buttons" and "axes" say where each arrives, "" for not.
#pragma once

#include <string>

namespace host {

std::string page_catalogue_json();

}  // namespace host
