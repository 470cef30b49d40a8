#!/usr/bin/env python3
"""The owner check finds what it should in a small tree, and nothing else."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import owner_check  # noqa: E402

FILES = {
    # the owner writes its own part, directly and through an alias
    'map/navigation.cpp': '''
void f(Kivo& kivo) {
  kivo.map.centerLat = 1;
  MapView& m = kivo.map;
  m.range *= 2;
}
''',
    # reads, comparisons, const aliases and a comment are not writes
    'datafiles/reader.cpp': '''
void g(Kivo& kivo) {
  if (kivo.map.range >= 2 && kivo.map.range <= 9 && kivo.core.dtg != "x") {}
  const StationLists& l = kivo.lists;
  const double& r = kivo.map.range;
  // kivo.map.range = 3;
  std::string t = "kivo.map.range = 3";
}
''',
    # each kind of foreign write once
    'help/help.cpp': '''
void h(Kivo& kivo) {
  kivo.map.centerLat = 1;
  kivo.lists.pList[i + 1] = "x";
  ++kivo.plot.stationsPlotted;
  kivo.datafiles.logForce -= 1;
  StationLists& l = kivo.lists;
  auto& n = kivo.screens.cursorRow;
  std::string& own = kivo.lists.pList[0];
  const std::string& seen = kivo.lists.pList[0];
  kivo.lists = saved;
  if (kivo.lists == saved) {}
}
''',
    # base keeps the clock fields of core; app the rest
    'base/clock_fields.cpp': '''
void c(Kivo& kivo) {
  CoreState& c = kivo.core;
  c.dtg = "1";
  c.netconIndex = 2;
}
}
void d(Kivo& kivo) {
  c.netconIndex = 3;
}
''',
    'app/station.cpp': '''
void e(Kivo& kivo) {
  kivo.core.netconIndex = 1;
  kivo.core.screenName = "MAP";
}
''',
    # a waiver with a reason takes its line out of the count; one without does not
    'tnc/link.cpp': '''
void w(Kivo& kivo) {
  kivo.map.range = 2;  // owner-check: the map is asked from above
  StationLists& l = kivo.lists;  // owner-check:
  kivo.plot.stationsPlotted = 0;  // owner-check:   
}
''',
}


class OwnerCheck(unittest.TestCase):
    def test_counts_each_kind_of_foreign_write_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as root:
            for name, text in FILES.items():
                os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(root, name), 'w') as f:
                    f.write(text)
            waived = []
            found = sorted((kind, folder, part, number)
                           for kind, folder, part, _, number, _ in owner_check.scan(root, waived))
        self.assertEqual([(kind, folder, part, number, reason) for kind, folder, part, _, number, _, reason in waived],
                         [('W', 'tnc', 'map', 3, 'the map is asked from above')])
        self.assertEqual(found, [
            ('A', 'help', 'lists', 7),
            ('A', 'help', 'lists', 9),
            ('A', 'help', 'screens', 8),
            ('A', 'tnc', 'lists', 4),
            ('F', 'base', 'core', 5),
            ('W', 'app', 'core', 4),
            ('W', 'help', 'datafiles', 6),
            ('W', 'help', 'lists', 4),
            ('W', 'help', 'lists', 11),
            ('W', 'help', 'map', 3),
            ('W', 'help', 'plot', 5),
            ('W', 'tnc', 'plot', 5),
        ])

    def test_a_part_belongs_to_the_folder_of_its_state_header_unless_decided(self):
        with tempfile.TemporaryDirectory() as root:
            for name, text in {
                'base/kivo.h': 'struct Kivo {\n  Devices& dev;\n  CoreState core;\n  Foo foo;\n};\n',
                'base/core_state.h': 'struct CoreState {\n};\n',
                'bar/foo_state.h': 'struct Foo {\n};\n',
            }.items():
                os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(root, name), 'w') as f:
                    f.write(text)
            self.assertEqual(owner_check.read_owners(root), {'core': 'app', 'foo': 'bar'})


if __name__ == '__main__':
    unittest.main()
