// The workbench page: the character and the panel side by side; the page a plain browser opens.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { WorkbenchPage } from './WorkbenchPage';
import './pages.css';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <WorkbenchPage />
  </StrictMode>,
);
