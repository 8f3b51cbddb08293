// Automation values: filled in with the stand-in layer.
