#pragma once
// The decaying transmission schedule and the outgoing frames.
namespace kivo {

struct Kivo;

void schedulerPass(Kivo& kivo);
// The send notice shown before a transmission.
void sendNotice(Kivo& kivo);

}  // namespace kivo
