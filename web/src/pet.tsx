// The pet window page.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { PetWindowApp } from './PetWindowApp';
import { countPageCallbacks } from './host';
import './pages.css';

countPageCallbacks();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <PetWindowApp />
  </StrictMode>,
);
