#pragma once
// The whole station: one value holding every subsystem's state, passed by
// reference to the free functions of each subsystem.
#include "base/core_state.h"
#include "base/keys_state.h"
#include "base/settings.h"
#include "datafiles/datafiles_state.h"
#include "map/map_state.h"
#include "map/plot_state.h"
#include "messaging/messages_state.h"
#include "platform/devices.h"
#include "reception/dx_state.h"
#include "reception/reception_state.h"
#include "sensors/sensors_state.h"
#include "screens/list_screens_state.h"
#include "stations/lists_state.h"
#include "tnc/terminal_state.h"
#include "tnc/tnc_state.h"

namespace kivo {

struct Kivo {
  explicit Kivo(Devices& devices) : dev(devices) {}
  Devices& dev;
  CoreState core;
  Settings settings;
  TncLink tnc;
  Schedule schedule;
  Reception reception;
  DxCluster dx;
  StationLists lists;
  Messages messages;
  MapView map;
  PlotState plot;
  Sensors sensors;
  DataFiles datafiles;
  KeyState keys;
  ListScreens screens;
  Terminal terminal;
};

}  // namespace kivo
