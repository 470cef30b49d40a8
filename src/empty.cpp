// Placeholder so that an empty subsystem folder still makes a library.
namespace kivo { [[maybe_unused]] static int emptyUnit = 0; }
